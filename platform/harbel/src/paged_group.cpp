// paged_group.cpp - the scrolling page group, on top of Fl_Scroll with its scroll bars off.
#include "harbel/paged_group.h"

#include <FL/Fl_Window.H>

#include "harbel/paging.h"

Fl_Paged_Group::Fl_Paged_Group(int x, int y, int w, int h, const char *label)
    : Fl_Scroll(x, y, w, h, label) {
    type(0); // no scroll bars: the pager pages
    box(FL_FLAT_BOX);
}

int Fl_Paged_Group::content_height() const {
    int bottom = y();
    for (int i = 0; i < children(); i++) {
        const Fl_Widget *c = child(i);
        if (c == &scrollbar || c == &hscrollbar) continue;
        if (c->y() + c->h() > bottom) bottom = c->y() + c->h();
    }
    // children are moved up by the scroll offset
    return bottom - y() + yposition();
}

int Fl_Paged_Group::visible_height() const {
    int top = y(), bottom = y() + h();
    for (Fl_Group *p = parent(); p; p = p->parent()) {
        int pt = p->as_window() ? 0 : p->y();
        int pb = pt + p->h();
        if (pt > top) top = pt;
        if (pb < bottom) bottom = pb;
        if (p->as_window()) break; // coordinates change at a window
    }
    return bottom > top ? bottom - top : 0;
}

int Fl_Paged_Group::page(int direction) {
    int now = yposition();
    int to = page_position(nullptr, 0, content_height(), now, visible_height(), direction);
    if (to == now) return 0;
    scroll_to(xposition(), to);
    pager_update();
    return 1;
}

int Fl_Paged_Group::can_page(int direction) const {
    return page_possible(content_height(), yposition(), visible_height(), direction);
}

void Fl_Paged_Group::resize(int x, int y, int w, int h) {
    Fl_Scroll::resize(x, y, w, h);
    pager_update();
}
