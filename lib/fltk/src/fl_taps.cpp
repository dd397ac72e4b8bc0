// fl_taps.cpp - the tap filter of fl_taps.h, on the toolkit's event
// dispatch hook.
#include <orglib/fl_taps.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <vector>

namespace {

// A shown menu window as it was when looked at: a window that closed and
// another that opened at the same address differ by their place.
struct MenuSeen {
    Fl_Window *window;
    int x, y, w, h;
    bool operator==(const MenuSeen &o) const {
        return window == o.window && x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

Fl_Event_Dispatch chained = nullptr;
bool installed = false;
int buttons_down = 0;     // presses seen and not yet released
bool eat_release = false; // its press was not handed on
// where the last move brought the pointer, and the menus on show then
bool moved_here = false;
int here_x = 0, here_y = 0;
std::vector<MenuSeen> menus_here;
int press_x = 0, press_y = 0;
std::vector<MenuSeen> menus_at_press;

std::vector<MenuSeen> shown_menus() {
    std::vector<MenuSeen> v;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->menu_window() && w->shown() && w->visible())
            v.push_back({w, w->x(), w->y(), w->w(), w->h()});
    return v;
}

bool near(int x1, int y1, int x2, int y2) {
    return std::abs(x1 - x2) + std::abs(y1 - y2) <= 3;
}

// A menu window on show now that was not among before.
bool new_menu(const std::vector<MenuSeen> &before) {
    for (const MenuSeen &m : shown_menus()) {
        bool old = false;
        for (const MenuSeen &b : before) old = old || b == m;
        if (!old) return true;
    }
    return false;
}

int pass(int event, Fl_Window *w) {
    return chained ? chained(event, w) : Fl::handle_(event, w);
}

int filter(int event, Fl_Window *w) {
    int x = Fl::event_x_root(), y = Fl::event_y_root();
    switch (event) {
    case FL_MOVE:
    case FL_DRAG:
        if (!(Fl::event_state() & FL_BUTTONS)) buttons_down = 0;
        if (event == FL_DRAG && buttons_down == 0) return 1; // a foreign press
        if (!moved_here || !near(x, y, here_x, here_y)) {
            moved_here = true;
            here_x = x;
            here_y = y;
            menus_here = shown_menus();
        }
        break;
    case FL_PUSH: {
        buttons_down++;
        bool opened_by_move = moved_here && near(x, y, here_x, here_y) && new_menu(menus_here);
        moved_here = false;
        eat_release = opened_by_move;
        if (opened_by_move) return 1;
        press_x = x;
        press_y = y;
        menus_at_press = shown_menus();
        break;
    }
    case FL_RELEASE: {
        if (buttons_down == 0) return 1; // its press went to another program
        buttons_down--;
        moved_here = false;
        bool eat = eat_release || (near(x, y, press_x, press_y) && new_menu(menus_at_press));
        eat_release = false;
        if (eat) {
            Fl::pushed(nullptr);
            return 1;
        }
        break;
    }
    default: break;
    }
    return pass(event, w);
}

} // namespace

void install_tap_filter() {
    if (installed) return;
    installed = true;
    chained = Fl::event_dispatch();
    Fl::event_dispatch(filter);
}
