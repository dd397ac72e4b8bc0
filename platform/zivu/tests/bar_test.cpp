// bar_test.cpp - the bottom bar built through bar.h, as a stylus user meets it
// on the 160x240 Xvfb screen: where the X server shows the window, what the
// bar's pixels show and which callback a real tap reaches.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>

#include <stdint.h>

#include <string>
#include <vector>

#include <orglib/fl_fit.h>

#include "x11_fixture.h"
#include "zivu/bar.h"
#include "zivu/window.h"

namespace {

enum Kind { BUTTON, MENU, SPACE, PAGER };
struct Part {
    Kind kind;
    const char *label;
    int w; // MENU and SPACE: the width asked for
};
struct Layout {
    const char *what;
    std::vector<Part> parts;
    std::vector<int> xs, ws; // where each part stands in the window
};

int pressed = -1;
void on_press(Fl_Widget *, void *data) {
    pressed = (int)(intptr_t)data;
}

// The bars of the programs' windows, built as they build them.
const Layout layouts[] = {
    {"Done, New, a space, the pager",
     {{BUTTON, "Done", 0}, {BUTTON, "New", 0}, {SPACE, 0, zivu_bar_room(2)}, {PAGER, 0, 0}},
     {0, 32, 64, 152},
     {32, 32, 88, 8}},
    {"Done, New, Menu, a wide menu, the pager",
     {{BUTTON, "Done", 0},
      {BUTTON, "New", 0},
      {MENU, "Menu", DEVICE_BUTTON_W},
      {MENU, "Work", zivu_bar_room(3)},
      {PAGER, 0, 0}},
     {0, 32, 64, 96, 152},
     {32, 32, 32, 56, 8}},
    {"one button", {{BUTTON, "Cancel", 0}}, {0}, {32}},
    {"Done, a space",
     {{BUTTON, "Done", 0}, {SPACE, 0, zivu_bar_room(1)}},
     {0, 32},
     {32, 120}},
};

struct Built {
    Zivu_Window *win = nullptr;
    Zivu_Bar *bar = nullptr;
    std::vector<Fl_Widget *> widgets;
};

Built build(const Layout &l) {
    Built b;
    b.win = new Zivu_Window("Bar");
    b.win->client_area()->color(FL_WHITE);
    b.win->client_area()->end();
    b.bar = zivu_bar_begin();
    for (size_t i = 0; i < l.parts.size(); i++) {
        const Part &p = l.parts[i];
        void *data = (void *)(intptr_t)i;
        Fl_Widget *w = nullptr;
        switch (p.kind) {
        case BUTTON: w = zivu_bar_button(p.label, on_press, data); break;
        case MENU:
            w = zivu_bar_menu(p.label, p.w);
            static_cast<Fl_Menu_Button *>(w)->add("One");
            break;
        case SPACE: w = zivu_bar_space(p.w); break;
        case PAGER: // the pager's place: a box of its size
            w = new Fl_Box(FL_FLAT_BOX, 0, 0, DEVICE_PAGER_W, DEVICE_BUTTON_BAR_H, 0);
            w->callback(on_press, data);
            break;
        }
        b.widgets.push_back(w);
    }
    zivu_bar_end(b.win, b.bar);
    return b;
}

bool got_press(void *want) {
    return pressed == (int)(intptr_t)want;
}
// While a pop-up is up (it runs its own loop inside the tap), a timer
// notes it and closes it with Escape.
bool menu_seen = false;
void close_menu(void *) {
    if (!Fl::grab()) {
        Fl::repeat_timeout(0.05, close_menu);
        return;
    }
    menu_seen = true;
    (void)!system("xdotool key Escape");
}
bool menu_gone(void *) {
    return menu_seen && Fl::grab() == nullptr;
}

TEST(ZivuBarBuilder, BarUnderTheClientAreaAsWideAsTheScreen) {
    Built b = build(layouts[0]);
    EXPECT_EQ(Fl_Group::current(), nullptr) << "the window's construction is ended";
    EXPECT_EQ(b.win->bar(), b.bar);
    EXPECT_EQ(b.bar->setting(), 0);
    show_and_wait(b.win);
    Screen_Rect r = screen_rect_of(b.win);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, DEVICE_WINDOW_W);
    EXPECT_EQ(r.h, DEVICE_WINDOW_H);
    EXPECT_TRUE(r.inside(DEVICE_SCREEN_W, DEVICE_SCREEN_H));
    EXPECT_EQ(b.bar->x(), 0);
    EXPECT_EQ(b.bar->y(), DEVICE_WINDOW_H - DEVICE_BUTTON_BAR_H);
    EXPECT_EQ(b.bar->w(), DEVICE_SCREEN_W);
    EXPECT_EQ(b.bar->h(), DEVICE_BUTTON_BAR_H);
    EXPECT_EQ(b.win->client_area()->h(), DEVICE_WINDOW_H - DEVICE_BUTTON_BAR_H);
    // white above the bar's first line, the bar's flat grey from it on
    EXPECT_EQ(screen_pixel(100, 203), 0xffffffu);
    EXPECT_EQ(screen_pixel(100, 204), rgb_of(FL_BACKGROUND_COLOR));
    EXPECT_EQ(screen_pixel(100, 219), rgb_of(FL_BACKGROUND_COLOR));
    delete b.win;
}

// Each part stands where the layout puts it, 16 high on the bar's line,
// its frame drawn there, and a real tap in it reaches it alone.
TEST(ZivuBarBuilder, PartsSideBySideAndTapsReachEach) {
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.what);
        Built b = build(l);
        show_and_wait(b.win);
        ASSERT_EQ(b.widgets.size(), l.xs.size());
        const int bar_y = DEVICE_WINDOW_H - DEVICE_BUTTON_BAR_H;
        for (size_t i = 0; i < b.widgets.size(); i++) {
            SCOPED_TRACE("part " + std::to_string(i));
            Fl_Widget *w = b.widgets[i];
            const Part &p = l.parts[i];
            EXPECT_EQ(w->x(), l.xs[i]);
            EXPECT_EQ(w->w(), l.ws[i]);
            EXPECT_EQ(w->y(), bar_y);
            EXPECT_EQ(w->h(), DEVICE_BUTTON_BAR_H);
            int x = l.xs[i], wd = l.ws[i];
            if (p.kind == BUTTON || p.kind == MENU) {
                // size 10, or the largest smaller one at which the label fits
                EXPECT_TRUE(label_fits(w)) << w->label();
                EXPECT_LE(w->labelsize(), 10);
                EXPECT_GE(w->labelsize(), (int)FIT_MIN_LABELSIZE);
                if (w->labelsize() < 10) {
                    w->labelsize(w->labelsize() + 1);
                    EXPECT_FALSE(label_fits(w)) << w->label();
                    w->labelsize(w->labelsize() - 1);
                }
                // a raised frame: its bottom-right corner is drawn dark
                EXPECT_NE(screen_pixel(x + wd - 1, bar_y + DEVICE_BUTTON_BAR_H - 1),
                          rgb_of(FL_BACKGROUND_COLOR));
            } else {
                EXPECT_EQ(screen_pixel(x + wd - 1, bar_y + DEVICE_BUTTON_BAR_H - 1),
                          rgb_of(FL_BACKGROUND_COLOR))
                    << "nothing drawn in a space";
            }
            if (p.kind == MENU) {
                EXPECT_EQ(static_cast<Fl_Menu_Button *>(w)->textsize(), 10);
                // a tap opens its pop-up
                menu_seen = false;
                Fl::add_timeout(0.05, close_menu);
                EXPECT_TRUE(xdo_click(b.win, x + wd / 2, bar_y + 8, menu_gone, nullptr));
                Fl::remove_timeout(close_menu);
            } else if (p.kind == BUTTON) {
                pressed = -1;
                void *want = (void *)(intptr_t)i;
                EXPECT_TRUE(xdo_click(b.win, x + wd / 2, bar_y + 8, got_press, want))
                    << "a tap on " << p.label;
            }
        }
        delete b.win;
    }
}

TEST(ZivuBarBuilder, RoomIsWhatButtonsAndThePagerLeave) {
    const struct {
        int buttons, room;
    } rows[] = {{0, 152}, {1, 120}, {2, 88}, {3, 56}, {4, 24}};
    for (const auto &r : rows) EXPECT_EQ(zivu_bar_room(r.buttons), r.room) << r.buttons;
}

// A label of the client area: white, its text on the left inside it.
TEST(ZivuBarBuilder, LabelDrawsItsTextOnTheLeft) {
    Zivu_Window *win = new Zivu_Window("Label");
    win->client_area()->color(FL_WHITE);
    Fl_Box *label = zivu_label(0, 40, 160, 20, "Summary:");
    win->client_area()->end();
    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button("Done", on_press, nullptr);
    zivu_bar_end(win, bar);
    show_and_wait(win);
    EXPECT_EQ(label->labelsize(), 10);
    int left_ink = 0, right_ink = 0;
    for (int y = 40; y < 60; y++)
        for (int x = 0; x < 160; x++)
            if (screen_pixel(x, y) != 0xffffffu) (x < 80 ? left_ink : right_ink)++;
    EXPECT_GT(left_ink, 0) << "the text is drawn";
    EXPECT_EQ(right_ink, 0) << "on the left, the rest white";
    delete win;
}

} // namespace
