// list_browser.cpp - the list browser: Fl_Browser with paging.
#include "harbel/list_browser.h"

#include <FL/fl_draw.H>

#include <vector>

#include "harbel/paging.h"

Fl_List_Browser::Fl_List_Browser(int x, int y, int w, int h, const char *label)
    : Fl_Browser(x, y, w, h, label) {
    type(FL_HOLD_BROWSER);
    has_scrollbar(0);
    scrollbar.clear_visible();
    hscrollbar.clear_visible();
    when(FL_WHEN_RELEASE_ALWAYS);
}

int Fl_List_Browser::inner_h() const {
    int X, Y, W, H;
    bbox(X, Y, W, H);
    return H;
}

// Fl_Browser_ does not scroll without a vertical scroll bar, so the lines
// are drawn here at the scroll position that paging sets.
void Fl_List_Browser::draw() {
    scrollbar.clear_visible();
    hscrollbar.clear_visible();
    find_item(y()); // brings Fl_Browser_'s idea of the top line up to date
    int X, Y, W, H;
    bbox(X, Y, W, H);
    draw_box(box() ? box() : FL_DOWN_BOX, x(), y(), w(), h(), color());
    fl_push_clip(X, Y, W, H);
    int top = Y - position();
    for (void *it = item_first(); it && top < Y + H; it = item_next(it)) {
        int hh = item_height(it);
        if (hh <= 0) continue;
        if (top + hh > Y) {
            if (item_selected(it)) {
                fl_color(active_r() ? selection_color() : fl_inactive(selection_color()));
                fl_rectf(X, top, W, hh);
            }
            item_draw(it, X - hposition(), top, W + hposition(), hh);
        }
        top += hh;
    }
    fl_pop_clip();
    pager_update();
}

int Fl_List_Browser::page(int direction) {
    std::vector<int> heights;
    for (void *it = item_first(); it; it = item_next(it)) heights.push_back(item_height(it));
    int now = position();
    int to = page_position(heights.data(), (int)heights.size(), 0, now, inner_h(), direction);
    if (to == now) return 0;
    position(to);
    pager_update();
    return 1;
}

int Fl_List_Browser::can_page(int direction) const {
    return page_possible(full_height(), position(), inner_h(), direction);
}

void Fl_List_Browser::resize(int x, int y, int w, int h) {
    Fl_Browser::resize(x, y, w, h);
    pager_update();
}

int Fl_List_Browser::handle(int event) {
    if (!press_.admit(event)) return 1;
    int r = Fl_Browser::handle(event);
    press_.handled(event, r);
    return r;
}
