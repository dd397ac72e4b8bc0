// window.cpp - the PDA window and its bottom bar.
#include "zivu/window.h"

#include <orglib/fl_taps.h>

Zivu_Bar::Zivu_Bar(int w, int h, const char *label) : Fl_Group(0, 0, w, h, label) {
    setting(0);
}

void Zivu_Bar::setting(int look) {
    setting_ = look;
    box(look == 0 ? FL_FLAT_BOX : FL_UP_BOX);
    redraw();
}

// Every PDA window stands at the screen's top left corner, as on the device,
// and has no frame: the device's window manager draws none, and the
// toolkit keeps a framed window 20 pixels below the top for a title bar
// that is not there, which would push its button bar onto the launcher bar.
Zivu_Window::Zivu_Window(int w, int h, const char *title) : Fl_Double_Window(0, 0, w, h, title) {
    install_tap_filter(); // for every program with these windows
    border(0);
    client_ = new Fl_Group(0, 0, w, h - ZIVU_BAR_HEIGHT > 0 ? h - ZIVU_BAR_HEIGHT : 0);
    client_->box(FL_FLAT_BOX);
    // the edit dialog's page group is the whole window high; redrawn on
    // its own it would paint over the bar
    client_->clip_children(1);
    // Fl_Group's constructor has made the client area the current group
}

void Zivu_Window::layout() {
    int W = w(), H = h();
    if (!bar_) {
        int ch = H - ZIVU_BAR_HEIGHT;
        client_->resize(0, 0, W, ch > 0 ? ch : 0);
        return;
    }
    int bh = bar_h_ < H ? bar_h_ : H;
    if (bottom_) {
        bar_->resize(0, H - bh, W, bh);
        client_->resize(0, 0, W, H - bh);
    } else {
        bar_->resize(0, 0, W, bh);
        client_->resize(0, bh, W, H - bh);
    }
}

int Zivu_Window::attach_bar(Zivu_Bar *bar, int flag) {
    if (!bar || (bar_ && bar_ != bar)) return -1;
    if (bar->parent() != this) add(bar); // add() takes it from its old parent
    bar_ = bar;
    bar_h_ = bar->h();
    bottom_ = flag != 0;
    layout();
    for (Fl_Group *g = Fl_Group::current(); g; g = g->parent()) {
        if (g == this) {
            Fl_Group::current(parent());
            break;
        }
    }
    return 0;
}

void Zivu_Window::resize(int x, int y, int w, int h) {
    // the toolkit scales every child when the window is its own
    // resizable; the bar must keep its height, so lay out afresh
    Fl_Double_Window::resize(x, y, w, h);
    layout();
}
