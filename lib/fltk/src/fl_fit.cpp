// fl_fit.cpp - label rooms by widget kind, and the size step-down.
#include <orglib/fl_fit.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

// The toolkit's menu button arrow: (label size - 3) rounded down to even.
static int arrow_size(int labelsize) { return (labelsize - 3) & -2; }

// Where the toolkit's own menu button puts its arrow, relative to x(), and
// the room it leaves a centred label.
static int toolkit_arrow(const Fl_Menu_Button *m) {
    return m->w() - arrow_size(m->labelsize()) - Fl::box_dx(m->box()) - Fl::box_dw(m->box()) - 1;
}
static int toolkit_room(const Fl_Menu_Button *m) {
    return toolkit_arrow(m) - 4 - 2 * Fl::box_dx(m->box());
}

static int label_width(const Fl_Widget *w) {
    int lw = 0, lh = 0;
    w->measure_label(lw, lh);
    return lw;
}

bool Fit_Menu_Button::as_toolkit() const {
    return !(align() & FL_ALIGN_LEFT) && label_width(this) <= toolkit_room(this);
}

int Fit_Menu_Button::arrow_x() const {
    if (as_toolkit()) return x() + toolkit_arrow(this);
    return x() + w() - (Fl::box_dw(box()) - Fl::box_dx(box())) - arrow_size(labelsize()) - 1;
}

void Fit_Menu_Button::draw() {
    if (!box() || type()) return;
    draw_box();
    int lx = x() + Fl::box_dx(box());
    int ax = arrow_x();
    // a label that clears the toolkit's arrow is drawn where it draws it
    draw_label(lx, y(), as_toolkit() ? ax - x() + 2 : ax - 1 - lx, h());
    if (Fl::focus() == this) draw_focus();
    int H = arrow_size(labelsize());
    int Y = y() + (h() - H) / 2;
    fl_color(active_r() ? FL_DARK3 : fl_inactive(FL_DARK3));
    fl_line(ax + H / 2, Y + H, ax, Y, ax + H, Y);
    fl_color(active_r() ? FL_LIGHT3 : fl_inactive(FL_LIGHT3));
    fl_line(ax + H, Y, ax + H / 2, Y + H);
}

int label_room(const Fl_Widget *w) {
    Fl_Align a = w->align();
    bool inside = (a & FL_ALIGN_INSIDE) || !(a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT |
                                                  FL_ALIGN_TOP | FL_ALIGN_BOTTOM));
    if (!inside) {
        if (a & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) return w->w();
        const Fl_Group *p = w->parent();
        int px = !p || const_cast<Fl_Group *>(p)->as_window() ? 0 : p->x();
        if (a & FL_ALIGN_LEFT) return w->x() - px - 3;
        const Fl_Window *win = w->window();
        int ww = win ? win->w() : w->x() + w->w();
        return ww - (w->x() + w->w());
    }
    Fl_Boxtype box = w->box();
    int frame = Fl::box_dw(box);
    if (const Fit_Menu_Button *m = dynamic_cast<const Fit_Menu_Button *>(w))
        return m->w() - frame - arrow_size(m->labelsize()) - 2;
    if (const Fl_Menu_Button *m = dynamic_cast<const Fl_Menu_Button *>(w)) {
        // The toolkit centres the label in a room reaching 2 pixels past
        // the arrow's left end: it clears the arrow by 1 pixel only when
        // it is that much narrower on both sides.
        if (m->align() & FL_ALIGN_LEFT) return toolkit_arrow(m) - 1 - Fl::box_dx(box);
        return toolkit_room(m);
    }
    if (const Fl_Light_Button *b = dynamic_cast<const Fl_Light_Button *>(w)) {
        int bx = Fl::box_dx(box);
        int check = b->labelsize();
        int lx = b->down_box() ? bx + 2 + check + 2 : bx + 2 + check / 2 + 1 + 2;
        return b->w() - lx - bx;
    }
    // the toolkit keeps 3 pixels each side of a label on the left or right
    int room = w->w() - frame;
    if (room > 11 && (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) room -= 6;
    return room;
}

bool label_fits(const Fl_Widget *w) {
    if (!w->label() || !*w->label()) return true;
    return label_width(w) <= label_room(w);
}

int fit_label(Fl_Widget *w) {
    if (!w->label() || !*w->label()) return w->labelsize();
    fl_open_display();
    while (w->labelsize() > FIT_MIN_LABELSIZE && !label_fits(w))
        w->labelsize(w->labelsize() - 1);
    return w->labelsize();
}

int fit_label(Fl_Widget *w, int size) {
    w->labelsize(size);
    return fit_label(w);
}
