// fl_taps_test.cpp - the tap filter on the private Xvfb (160x240): presses and releases sent
// through the X server only.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <orglib/fl_taps.h>

#include <ctime>
#include <deque>
#include <functional>
#include <vector>

#include "x11_fixture.h"

namespace {

// Steps run from a timer of the event loop, so that they also run inside
// the nested loop of a pop-up menu: each waits until its condition holds
// (at most 5 s), then acts after 0.2 s more.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};
std::deque<Step> steps;
int settled = 0;

void tick(void *) {
    if (steps.empty()) return;
    Fl::repeat_timeout(0.1, tick);
    if (!steps.front().ready()) {
        settled = 0;
        return;
    }
    if (++settled < 2) return;
    settled = 0;
    Step s = steps.front();
    steps.pop_front();
    s.act();
}

void run_steps(double secs) {
    settled = 0;
    Fl::add_timeout(0.1, tick);
    time_t end = time(nullptr) + (time_t)secs + 1;
    while (!steps.empty() && time(nullptr) < end) Fl::wait(0.05);
    Fl::remove_timeout(tick);
    pump(0.3);
}

// The menu windows on show, newest first, at the places the X server has.
std::vector<Screen_Rect> menus_shown() {
    std::vector<Screen_Rect> v;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (!w->menu_window() || !w->shown() || !w->visible()) continue;
        XWindowAttributes a;
        Window child;
        Screen_Rect r;
        XGetWindowAttributes(fl_display, fl_xid(w), &a);
        XTranslateCoordinates(fl_display, fl_xid(w), RootWindow(fl_display, fl_screen), 0, 0, &r.x,
                              &r.y, &child);
        r.w = a.width;
        r.h = a.height;
        v.push_back(r);
    }
    return v;
}

void tap_at(int x, int y) {
    char cmd[96];
    snprintf(cmd, sizeof cmd, "xdotool mousemove %d %d mousedown 1 mouseup 1", x, y);
    Fl::flush();
    (void)!system(cmd);
}

struct Counts {
    int n[8] = {0};
};
void count(Fl_Widget *, void *p) {
    ++*static_cast<int *>(p);
}

struct TapFilter : public ::testing::Test {
    Fl_Window *win = nullptr;
    static void SetUpTestSuite() {
        if (!getenv("NOFILTER")) install_tap_filter();
    }
    void TearDown() override {
        steps.clear();
        delete win;
        Fl::flush();
    }
};

// Each widget that acts on a release, with a press taken by another
// program's window that closes on it: the release alone does nothing. A
// tap of their own still acts.
TEST_F(TapFilter, ReleaseWithoutItsPressDoesNothing) {
    win = new Fl_Window(160, 220);
    Counts c;
    Fl_Button *b = new Fl_Button(0, 0, 80, 20, "button");
    b->callback(count, &c.n[0]);
    Fl_Check_Button *cb = new Fl_Check_Button(80, 0, 80, 20, "check");
    cb->callback(count, &c.n[1]);
    Fl_Select_Browser *sb = new Fl_Select_Browser(0, 20, 80, 60);
    Fl_Hold_Browser *hb = new Fl_Hold_Browser(80, 20, 80, 60);
    Fl_Browser *pb = new Fl_Browser(0, 80, 160, 40);
    pb->type(FL_SELECT_BROWSER);
    pb->when(FL_WHEN_RELEASE_ALWAYS);
    Fl_Browser *lists[] = {sb, hb, pb};
    for (int i = 0; i < 3; i++) {
        lists[i]->add("one");
        lists[i]->add("two");
        lists[i]->callback(count, &c.n[2 + i]);
    }
    Fl_Tabs *tabs = new Fl_Tabs(0, 130, 160, 90);
    Fl_Group *first = new Fl_Group(0, 150, 160, 70, "first");
    first->end();
    Fl_Group *second = new Fl_Group(0, 150, 160, 70, "second");
    second->end();
    tabs->end();
    tabs->callback(count, &c.n[5]);
    win->end();
    show_and_wait(win);
    int second_tab_x = 0, second_tab_y = 140;
    for (int x = 0; x < 160 && !second_tab_x; x++)
        if (tabs->which(x, second_tab_y) == second) second_tab_x = x + 5;
    ASSERT_GT(second_tab_x, 0);

    const struct {
        const char *what;
        int x, y;
    } at[] = {
        {"button", 40, 10},        {"check button", 100, 10}, {"select browser", 20, 25},
        {"hold browser", 100, 25}, {"browser", 20, 85},       {"tabs", second_tab_x, 140},
    };
    for (const auto &a : at) {
        SCOPED_TRACE(a.what);
        ASSERT_EQ(foreign_press_then_release(win->x() + a.x, win->y() + a.y), 0);
    }
    for (int i = 0; i < 6; i++) EXPECT_EQ(c.n[i], 0) << at[i].what;
    EXPECT_EQ(cb->value(), 0);
    EXPECT_EQ(hb->value(), 0);
    EXPECT_EQ(tabs->value(), first);

    // the same places tapped for real
    for (const auto &a : at) {
        tap_at(win->x() + a.x, win->y() + a.y);
        pump(0.2);
    }
    for (int i = 0; i < 6; i++) EXPECT_EQ(c.n[i], 1) << at[i].what;
    EXPECT_EQ(tabs->value(), second);
}

// A menu as the to-do window has it: a button of the bottom bar whose
// menu holds two submenus. On the 160-pixel screen a submenu has no room
// beside its parent and lies over it.
struct Picked {
    const Fl_Menu_Item *item = nullptr;
    int picks = 0;
};
void picked(Fl_Widget *w, void *p) {
    auto *pk = static_cast<Picked *>(p);
    pk->item = static_cast<Fl_Menu_Button *>(w)->mvalue();
    pk->picks++;
}

struct SubmenuTap : public TapFilter {
    Fl_Menu_Button *menu = nullptr;
    Picked pk;
    void build() {
        win = new Fl_Window(160, 220);
        menu = new Fl_Menu_Button(64, 204, 32, 16, "Menu");
        menu->labelsize(10);
        menu->textsize(10);
        Fl_Menu_Item items[] = {
            {"About", 0, picked, &pk, FL_MENU_DIVIDER},
            {"Sort", 0, 0, 0, FL_SUBMENU},
            {"Input order", 0, picked, &pk, FL_MENU_RADIO},
            {"Priority", 0, picked, &pk, FL_MENU_RADIO | FL_MENU_VALUE},
            {"Due Date", 0, picked, &pk, FL_MENU_RADIO},
            {"Completed Date", 0, picked, &pk, FL_MENU_RADIO},
            {"Summary", 0, picked, &pk, FL_MENU_RADIO},
            {0},
            {"Show", 0, 0, 0, FL_SUBMENU},
            {"Completed", 0, picked, &pk, FL_MENU_TOGGLE},
            {"Only Due", 0, picked, &pk, FL_MENU_TOGGLE},
            {"Date", 0, picked, &pk, FL_MENU_TOGGLE},
            {"Priority", 0, picked, &pk, FL_MENU_TOGGLE},
            {"Category", 0, picked, &pk, FL_MENU_TOGGLE},
            {0},
            {"List wrap", 0, picked, &pk, FL_MENU_TOGGLE | FL_MENU_DIVIDER},
            {"Purge completed", 0, picked, &pk, 0},
            {0},
        };
        for (Fl_Menu_Item &it : items) it.labelsize(10);
        menu->copy(items);
        win->end();
        show_and_wait(win);
    }
    // centre of item k of n of a menu on the screen
    static void item_centre(const Screen_Rect &m, int k, int n, int &x, int &y) {
        x = m.x + m.w / 2;
        y = m.y + m.h * (2 * k + 1) / (2 * n);
    }
};

TEST_F(SubmenuTap, TapOnASubmenuTitleOpensItAndPicksNothing) {
    build();
    for (int title : {1, 2}) { // "Sort", "Show"
        for (bool hover : {true, false}) {
            SCOPED_TRACE(std::string(title == 1 ? "Sort" : "Show") +
                         (hover ? ", pointer moved there first" : ", straight tap"));
            pk = Picked();
            int tx = 0, ty = 0;
            std::vector<Screen_Rect> seen;
            steps.push_back({[] { return menus_shown().size() == 1; },
                             [&] {
                                 item_centre(menus_shown()[0], title, 5, tx, ty);
                                 if (hover)
                                     xdo_move(tx, ty);
                                 else
                                     tap_at(tx, ty);
                             }});
            if (hover) // the move alone opens the submenu; then the tap
                steps.push_back(
                    {[] { return menus_shown().size() == 2; }, [&] { tap_at(tx, ty); }});
            steps.push_back(
                {[] { return menus_shown().size() == 2; }, [&] { seen = menus_shown(); }});
            steps.push_back({[] { return true; }, [&] { seen = menus_shown(); }});
            // the submenu is still up: a tap on its first item picks it
            steps.push_back({[] { return menus_shown().size() == 2; },
                             [&] {
                                 int x, y;
                                 item_centre(menus_shown()[0], 0, 5, x, y);
                                 tap_at(x, y);
                             }});
            tap_at(win->x() + 80, win->y() + 212);
            run_steps(10);
            ASSERT_TRUE(steps.empty()) << "a step never came: " << steps.size() << " left, "
                                       << menus_shown().size() << " menus";
            ASSERT_EQ(seen.size(), 2u) << "the submenu stayed open after the tap";
            const Screen_Rect &sub = seen[0];
            EXPECT_TRUE(sub.inside(160, 240))
                << sub.x << "," << sub.y << " " << sub.w << "x" << sub.h;
            EXPECT_EQ(pk.picks, 1) << "only the tap in the submenu picked";
            const char *first = title == 1 ? "Input order" : "Completed";
            ASSERT_NE(pk.item, nullptr);
            EXPECT_STREQ(pk.item->label(), first);
        }
    }
    const Fl_Menu_Item *m = menu->menu();
    EXPECT_FALSE(m[10].value()) << "\"Only Due\" untouched";
    EXPECT_FALSE(m[13].value()) << "\"Category\" untouched";
}

} // namespace
