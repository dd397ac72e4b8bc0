// bar.cpp - the bottom bar builder and the client area's labels.
#include <zivu/bar.h>
#include <zivu/window.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Pack.H>
#include <orglib/fl_fit.h>

Zivu_Bar *zivu_bar_begin() {
    Zivu_Bar *bar = new Zivu_Bar(DEVICE_WINDOW_W, DEVICE_BUTTON_BAR_H);
    bar->setting(0);
    Fl_Pack *pack = new Fl_Pack(0, 0, DEVICE_WINDOW_W, DEVICE_BUTTON_BAR_H);
    pack->type(Fl_Pack::HORIZONTAL);
    return bar;
}

void zivu_bar_end(Zivu_Window *window, Zivu_Bar *bar) {
    if (Fl_Group *pack = Fl_Group::current()) pack->end();
    bar->end();
    window->attach_bar(bar, 1);
}

Fl_Button *zivu_bar_button(const char *label, Fl_Callback *cb, void *data) {
    Fl_Button *b = new Fl_Button(0, 0, DEVICE_BUTTON_W, DEVICE_BUTTON_BAR_H, label);
    b->labelsize(10);
    fit_label(b);
    b->callback(cb, data);
    return b;
}

Fl_Menu_Button *zivu_bar_menu(const char *label, int w) {
    Fl_Menu_Button *m = new Fit_Menu_Button(0, 0, w, DEVICE_BUTTON_BAR_H, label);
    m->labelsize(10);
    m->textsize(10);
    fit_label(m);
    return m;
}

Fl_Box *zivu_bar_space(int w) {
    return new Fl_Box(0, 0, w, DEVICE_BUTTON_BAR_H);
}

int zivu_bar_room(int buttons) {
    return DEVICE_WINDOW_W - buttons * DEVICE_BUTTON_W - DEVICE_PAGER_W;
}

Fl_Box *zivu_label(int x, int y, int w, int h, const char *text) {
    Fl_Box *b = new Fl_Box(FL_FLAT_BOX, x, y, w, h, text);
    b->color(FL_WHITE);
    b->labelsize(10);
    b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    fit_label(b);
    return b;
}
