// fl_fit_test.cpp - labels fitted to the room of their widget, by widget
// kind, on the private Xvfb: the size left, and where the label is drawn.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <orglib/fl_fit.h>

#include <functional>
#include <string>
#include <vector>

#include "x11_fixture.h"

namespace {

enum Kind { BUTTON, CHECK, FIT_MENU, MENU, INPUT_LEFT };

struct Case {
    Kind kind;
    int w;
    const char *label;
    int size;         // the size it is given
    Fl_Align align;   // 0: the kind's own
    bool shrinks;     // whether it is too wide at size
};

// The device's widths: bar buttons 32, the edit dialog's check box 65 and
// due-date menu 50, the category menu 56, the composer's input at x 35.
const Case cases[] = {
    {BUTTON, 32, "Cancel", 10, 0, true},
    {BUTTON, 32, "Done", 10, 0, false},
    {BUTTON, 50, "Send Later", 9, 0, true},
    {BUTTON, 55, "Send", 9, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, false},
    {CHECK, 65, "Completed", 10, 0, true},
    {CHECK, 91, "delete msgs", 9, 0, false},
    {FIT_MENU, 32, "Menu", 10, 0, true},
    {FIT_MENU, 50, "Due date:", 10, 0, true},
    {FIT_MENU, 56, "All", 10, 0, false},
    {FIT_MENU, 56, "Others", 10, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, false},
    {MENU, 55, "Menu", 10, 0, false},
    {MENU, 55, "Menu", 10, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, false},
    {MENU, 32, "Menu", 10, 0, true},
    {INPUT_LEFT, 119, "Subject:", 9, 0, true},
    {INPUT_LEFT, 119, "To:", 9, 0, false},
};

const int X = 10, Y = 10, H = 16, INPUT_X = 35;

Fl_Widget *make(const Case &c) {
    Fl_Widget *w = nullptr;
    switch (c.kind) {
    case BUTTON: w = new Fl_Button(X, Y, c.w, H); break;
    case CHECK: w = new Fl_Check_Button(X, Y, c.w, H); break;
    case FIT_MENU: w = new Fit_Menu_Button(X, Y, c.w, H); break;
    case MENU: w = new Fl_Menu_Button(X, Y, c.w, H); break;
    case INPUT_LEFT: w = new Fl_Input(INPUT_X, Y, c.w, 15); break;
    }
    w->copy_label(c.label);
    w->labelsize(c.size);
    if (c.align) w->align(c.align);
    return w;
}

int label_width(Fl_Widget *w) {
    int lw = 0, lh = 0;
    w->measure_label(lw, lh);
    return lw;
}

// The columns the label may be drawn in, in window x: from the left end
// of its room to the right end (before the arrow, for a menu).
void room_span(const Case &c, Fl_Widget *w, int &first, int &last) {
    int room = label_room(w);
    switch (c.kind) {
    case INPUT_LEFT: first = 0; last = w->x() - 4; return;
    case CHECK: last = w->x() + w->w() - 1 - Fl::box_dx(w->box()); break;
    case FIT_MENU: last = static_cast<Fit_Menu_Button *>(w)->arrow_x() - 2; break;
    default: {
        // the room in the middle, or from the frame (and 3 pixels) on the left
        int dx = Fl::box_dx(w->box());
        int arrow = c.kind == MENU ? ((w->labelsize() - 3) & -2) + 1 : 0;
        if (c.kind == BUTTON && (w->align() & FL_ALIGN_LEFT)) {
            last = w->x() + dx + 3 + room - 1;
        } else if (c.kind == MENU && (w->align() & FL_ALIGN_LEFT)) {
            last = w->x() + dx + room - 1;
        } else {
            int inner = w->w() - Fl::box_dw(w->box()) - arrow;
            last = w->x() + dx + (inner + room) / 2 - 1;
        }
    }
    }
    first = last - room + 1;
}

class Fit : public ::testing::Test {
  protected:
    Fl_Window *win = nullptr;
    void SetUp() override {
        fl_open_display();
        win = new Fl_Window(160, 40);
        win->color(FL_WHITE);
    }
    void TearDown() override {
        win->hide();
        delete win;
        Fl::wait(0.01);
    }
};

TEST_F(Fit, SizeStepsDownUntilTheLabelFitsItsRoom) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label + std::string(" ") + std::to_string(c.w));
        win->begin();
        Fl_Widget *w = make(c);
        win->end();
        EXPECT_EQ(!label_fits(w), c.shrinks) << label_width(w) << " in " << label_room(w);
        int size = fit_label(w);
        EXPECT_EQ(size, w->labelsize());
        if (!c.shrinks) {
            EXPECT_EQ(size, c.size) << "a label that fits keeps its size";
        } else {
            EXPECT_LT(size, c.size);
            EXPECT_GE(size, (int)FIT_MIN_LABELSIZE);
            // the largest size that fits: one more does not
            w->labelsize(size + 1);
            EXPECT_FALSE(label_fits(w));
            w->labelsize(size);
        }
        if (c.kind == MENU && c.w == 32) {
            // the toolkit's own menu button keeps no room for "Menu" at 32
            EXPECT_EQ(size, (int)FIT_MIN_LABELSIZE);
            EXPECT_FALSE(label_fits(w));
        } else {
            EXPECT_TRUE(label_fits(w)) << label_width(w) << " in " << label_room(w);
        }
        win->remove(w);
        delete w;
    }
}

// The label's pixels lie in its room, and it is there whole: its ink is
// about as wide as its measure, so no letter was lost.
TEST_F(Fit, FittedLabelIsDrawnWholeInsideItsRoom) {
    for (const Case &c : cases) {
        if (c.kind == MENU && c.w == 32) continue;
        SCOPED_TRACE(c.label + std::string(" ") + std::to_string(c.w));
        win->begin();
        Fl_Widget *w = make(c);
        win->end();
        fit_label(w);
        show_and_wait(win);
        win->redraw();
        Fl::flush();
        int first = 0, last = 0;
        room_span(c, w, first, last);
        int top = c.kind == INPUT_LEFT ? w->y() : w->y() + Fl::box_dy(w->box());
        int bottom = c.kind == INPUT_LEFT ? w->y() + w->h() : w->y() + w->h() - Fl::box_dy(w->box());
        // the whole row the label lies in, left of and beyond the widget
        int scan_from = c.kind == CHECK ? w->x() + 2 + w->labelsize() + 2 : 0;
        int scan_to = c.kind == INPUT_LEFT ? w->x() : c.kind == FIT_MENU || c.kind == MENU
                                                         ? w->x() + w->w() - 2 : win->w();
        if (c.kind == BUTTON) scan_from = w->x() + Fl::box_dx(w->box());
        if (c.kind == BUTTON) scan_to = w->x() + w->w() - Fl::box_dx(w->box());
        if (c.kind == FIT_MENU || c.kind == MENU) scan_from = w->x() + Fl::box_dx(w->box());
        Label_Ink ink = label_ink(win, scan_from, top, scan_to - scan_from, bottom - top);
        ASSERT_GT(ink.count, 0);
        EXPECT_GE(ink.left, first);
        EXPECT_LE(ink.right, last);
        // antialiased edges and the glyphs' side bearings are not counted
        EXPECT_GE(ink.right - ink.left + 1, label_width(w) - 6) << "a letter is missing";
        if (c.kind != INPUT_LEFT) {
            // nothing of it beyond the widget, where a neighbour would draw over it
            EXPECT_EQ(label_ink(win, 0, top, w->x(), bottom - top).count, 0);
            int end = w->x() + w->w();
            EXPECT_EQ(label_ink(win, end, top, win->w() - end, bottom - top).count, 0);
        }
        win->hide();
        win->remove(w);
        delete w;
    }
}

// The widget's pixels, as the display shows them.
std::vector<uchar> pixels_of(Fl_Window *win, Fl_Widget *w) {
    show_and_wait(win);
    win->redraw();
    Fl::flush();
    XSync(fl_display, False);
    win->make_current();
    std::vector<uchar> rgb((size_t)w->w() * w->h() * 3);
    fl_read_image(rgb.data(), w->x(), w->y(), w->w(), w->h());
    return rgb;
}

// A menu whose label clears the toolkit's arrow looks as the toolkit's own;
// one that does not has its arrow moved, and is no longer the same.
TEST_F(Fit, FitMenuButtonLooksAsTheToolkitsWhileItsLabelFits) {
    for (const char *label : {"All", "Others", "Menu"}) {
        SCOPED_TRACE(label);
        std::vector<uchar> own[2];
        for (int fit = 0; fit < 2; fit++) {
            win->begin();
            Fl_Menu_Button *m = fit ? new Fit_Menu_Button(X, Y, label[0] == 'M' ? 32 : 56, H)
                                    : new Fl_Menu_Button(X, Y, label[0] == 'M' ? 32 : 56, H);
            win->end();
            m->label(label);
            m->labelsize(label[0] == 'M' ? 8 : 10);
            own[fit] = pixels_of(win, m);
            win->hide();
            win->remove(m);
            delete m;
        }
        if (label[0] == 'M')
            EXPECT_NE(own[0], own[1]);
        else
            EXPECT_EQ(own[0], own[1]);
    }
}

// A label that changes gets the full size back when it is short again.
TEST_F(Fit, RefitWithASizeGivesAShortLabelItsSizeBack) {
    win->begin();
    Fit_Menu_Button *m = new Fit_Menu_Button(X, Y, 56, H, "Edit Categories");
    win->end();
    m->labelsize(10);
    int small = fit_label(m);
    EXPECT_LT(small, 10);
    m->copy_label("All");
    EXPECT_EQ(fit_label(m), small) << "without a size the current one is kept";
    EXPECT_EQ(fit_label(m, 10), 10);
    m->label(nullptr);
    EXPECT_TRUE(label_fits(m));
    EXPECT_EQ(fit_label(m, 10), 10);
}

} // namespace
