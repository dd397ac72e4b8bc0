// pager.cpp - the pager widget and the link between it and what it pages.
#include "harbel/pager.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

Pager_Target::~Pager_Target() {
    if (pager_) pager_->target_ = nullptr;
}

void Pager_Target::pager_update() {
    if (pager_) pager_->update();
}

pager::pager(int x, int y, int w, int h, const char *label) : Fl_Widget(x, y, w, h, label) {
    box(FL_FLAT_BOX);
}

pager::~pager() {
    if (target_) target_->pager_ = nullptr;
}

void pager::attach_pager(Pager_Target *t) {
    if (target_) target_->pager_ = nullptr;
    if (t && t->pager_ && t->pager_ != this) t->pager_->target_ = nullptr;
    target_ = t;
    if (t) t->pager_ = this;
    drawn_state_ = -1;
    redraw();
}

void attach_pager(pager *p, Pager_Target *target) {
    if (p) p->attach_pager(target);
}

// bit 0: a page back is possible, bit 1: a page forward
int pager::state() const {
    if (!target_) return 0;
    return (target_->can_page(-1) ? 1 : 0) | (target_->can_page(1) ? 2 : 0);
}

void pager::update() {
    if (state() != drawn_state_) redraw();
}

void pager::draw() {
    draw_box();
    int st = state();
    drawn_state_ = st;
    int half = h() / 2;
    int cx = x() + w() / 2;
    int r = (w() - 2) / 2; // half the arrow's base
    if (r < 1) r = 1;
    int ah = half - 3 < r ? half - 3 : r; // arrow height
    if (ah < 1) ah = 1;
    Fl_Color on = active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
    Fl_Color off = fl_inactive(FL_FOREGROUND_COLOR);

    int uy = y() + (half - ah) / 2; // up arrow in the top half
    fl_color(st & 1 ? on : off);
    fl_polygon(cx, uy, cx - r, uy + ah, cx + r, uy + ah);

    int dy = y() + half + (h() - half - ah) / 2; // down arrow in the bottom half
    fl_color(st & 2 ? on : off);
    fl_polygon(cx - r, dy, cx + r, dy, cx, dy + ah);
}

int pager::handle(int event) {
    switch (event) {
    case FL_PUSH:
        if (target_ && active_r()) {
            bool back = Fl::event_y() < y() + h() / 2;
            target_->page(back ? -1 : 1);
            update();
        }
        return 1;
    case FL_RELEASE:
    case FL_DRAG: return 1;
    default: return Fl_Widget::handle(event);
    }
}
