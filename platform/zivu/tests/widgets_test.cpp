// widgets_test.cpp - the PDA window, its bar and the month calendar on the Xvfb display.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>

#include <stdint.h>

#include "x11_fixture.h"
#include "zivu/zivu.h"

namespace {

// Builds real windows on the display and checks bar placement, resizing, painting and calendar
// input by asking widgets for their geometry, reading pixels and sending taps and keys. Several
// window tests start from build(), which hands back the widgets in a Built; the calendar tests
// share a fixture that opens at 10 February 2024. Callbacks cannot return a value to a test, so
// they write to done_presses and picks, which are reset before use. Child widgets belong to their
// window, so deleting the window frees them too.
struct Built {
    Zivu_Window *win;
    Fl_Box *content;
    Zivu_Bar *bar;
    Fl_Pack *pack;
    Fl_Button *done;
};

int done_presses = 0;

// A window built in the order every window of the programs uses.
Built build(int flag) {
    Built b;
    b.win = new Zivu_Window(160, 220, "Test");
    // FLTK adds new widgets to the current group. The constructor leaves the client area current,
    // so content lands there; ending it makes the window current, and the bar created next becomes
    // the window's child.
    EXPECT_EQ(Fl_Group::current(), b.win->client_area());
    b.win->client_area()->color(FL_WHITE);
    b.content = new Fl_Box(0, 0, b.win->client_area()->w(), b.win->client_area()->h());
    b.win->client_area()->resizable(b.content);
    b.win->resizable(b.win);
    b.win->client_area()->end();
    EXPECT_EQ(Fl_Group::current(), b.win);
    b.bar = new Zivu_Bar(160, 16);
    EXPECT_EQ(Fl_Group::current(), b.bar);
    b.bar->setting(0);
    b.pack = new Fl_Pack(0, 0, 160, 16);
    b.pack->type(Fl_Pack::HORIZONTAL);
    b.done = new Fl_Button(0, 0, 32, 16, "Done");
    b.done->labelsize(10);
    b.done->callback([](Fl_Widget *, void *) { done_presses++; });
    // Fills the rest of the row: 32 for the button plus 128 makes 160.
    new Fl_Box(0, 0, 128, 16);
    b.pack->end();
    b.bar->end();
    EXPECT_EQ(b.win->attach_bar(b.bar, flag), 0);
    return b;
}

TEST(ZivuWindow, ClientAreaAboveBarAtTheBottom) {
    Built b = build(1);
    EXPECT_EQ(Fl_Group::current(), nullptr) << "the window's construction is ended";
    Fl_Group *c = b.win->client_area();
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(c->y(), 0);
    EXPECT_EQ(c->w(), 160);
    EXPECT_EQ(c->h(), 204);
    EXPECT_EQ(b.content->h(), 204);
    EXPECT_EQ(b.bar->parent(), b.win);
    EXPECT_EQ(b.bar->y(), 204);
    EXPECT_EQ(b.bar->h(), 16);
    EXPECT_EQ(b.bar->w(), 160);
    EXPECT_EQ(b.pack->y(), 204) << "the pack moves with the bar";
    EXPECT_EQ(b.win->bar(), b.bar);

    // a window made afterwards is a window of its own
    Fl_Window *next = new Fl_Window(50, 50);
    next->end();
    EXPECT_EQ(next->parent(), nullptr);
    delete next;

    show_and_wait(b.win);
    EXPECT_EQ(pixel(b.win, 80, 100), 0xffffffu);
    // Row 203 is the last of the client area (220 - 16 = 204 rows, 0 to 203). The content box has
    // no background of its own, so the white comes from the client area.
    EXPECT_EQ(pixel(b.win, 80, 203), 0xffffffu);
    EXPECT_EQ(pixel(b.win, 80, 210), rgb_of(FL_BACKGROUND_COLOR));
    EXPECT_EQ(pixel(b.win, 80, 219), rgb_of(FL_BACKGROUND_COLOR));
    // The counter outlives a single test, so it starts again from zero here.
    done_presses = 0;
    tap(b.win, 16, 212);
    EXPECT_EQ(done_presses, 1) << "the bar's buttons take taps";
    delete b.win;
}

TEST(ZivuWindow, DeviceSizeFromTheGeometryHeader) {
    Zivu_Window *win = new Zivu_Window("Device");
    EXPECT_EQ(win->w(), 160);
    EXPECT_EQ(win->h(), 220);
    EXPECT_EQ(win->client_area()->h(), 220 - 16);
    EXPECT_STREQ(win->label(), "Device");
    // No attach_bar call ends the construction in this test, so it is closed by hand; otherwise
    // widgets made later could join this window.
    win->end();
    Fl_Group::current(nullptr);
    delete win;
}

TEST(ZivuWindow, ResizeKeepsTheBarHeight) {
    Built b = build(1);
    show_and_wait(b.win);
    b.win->resize(b.win->x(), b.win->y(), 160, 240);
    // 240 - 16 = 224: the extra 20 rows go to the client area and the bar keeps its 16.
    EXPECT_EQ(b.bar->y(), 224);
    EXPECT_EQ(b.bar->h(), 16);
    EXPECT_EQ(b.win->client_area()->h(), 224);
    EXPECT_EQ(b.content->h(), 224) << "the client area's resizable grows";
    b.win->resize(b.win->x(), b.win->y(), 200, 220);
    EXPECT_EQ(b.bar->w(), 200);
    EXPECT_EQ(b.bar->y(), 204);
    EXPECT_EQ(b.win->client_area()->h(), 204);
    EXPECT_EQ(b.win->client_area()->w(), 200);
    delete b.win;
}

TEST(ZivuWindow, FlagZeroPutsTheBarOnTop) {
    Built b = build(0);
    EXPECT_EQ(b.bar->y(), 0);
    // The 16 bar rows come first, so the client area starts at 16 and still has 220 - 16 = 204
    // rows.
    EXPECT_EQ(b.win->client_area()->y(), 16);
    EXPECT_EQ(b.win->client_area()->h(), 204);
    EXPECT_EQ(b.content->y(), 16);
    delete b.win;
}

TEST(ZivuWindow, BarMadeOutsideIsTakenIn) {
    Zivu_Window *win = new Zivu_Window(160, 220);
    win->client_area()->end();
    win->end();
    Fl_Group::current(nullptr);
    Zivu_Bar *bar = new Zivu_Bar(160, 16);
    bar->end();
    EXPECT_EQ(bar->parent(), nullptr);
    EXPECT_EQ(win->attach_bar(bar, 1), 0);
    EXPECT_EQ(bar->parent(), win);
    EXPECT_EQ(bar->y(), 204);
    EXPECT_EQ(win->attach_bar(bar, 1), 0) << "the same bar again is harmless";
    // A window holds one bar: a second one is refused with -1, and so is null. The refused bar
    // gets no parent, which is why the test deletes it separately below.
    Zivu_Bar *other = new Zivu_Bar(160, 16);
    other->end();
    EXPECT_EQ(win->attach_bar(other, 1), -1);
    EXPECT_EQ(win->attach_bar(nullptr, 1), -1);
    EXPECT_EQ(bar->setting(), 0);
    bar->setting(1);
    EXPECT_EQ(bar->setting(), 1);
    EXPECT_EQ(bar->box(), FL_UP_BOX);
    delete other;
    delete win;
}

// The edit dialog's page group is the window's full height, taller than
// the client area: redrawing it alone must leave the bar alone.
TEST(ZivuWindow, TallContentDoesNotPaintOverTheBar) {
    Zivu_Window *win = new Zivu_Window(160, 220, "ToDo Edit");
    win->client_area()->color(FL_WHITE);
    // 220 rows in a client area of 204, so the lowest 16 would fall on the bar if they were not
    // clipped.
    Fl_Box *tall = new Fl_Box(0, 0, 160, 220);
    tall->box(FL_FLAT_BOX);
    tall->color(FL_RED);
    win->client_area()->resizable(tall);
    win->client_area()->end();
    Zivu_Bar *bar = new Zivu_Bar(160, 16);
    bar->setting(0);
    Fl_Pack *pack = new Fl_Pack(0, 0, 160, 16);
    pack->type(Fl_Pack::HORIZONTAL);
    new Fl_Box(0, 0, 160, 16);
    pack->end();
    bar->end();
    win->attach_bar(bar, 1);
    show_and_wait(win);
    EXPECT_EQ(pixel(win, 80, 100), rgb_of(FL_RED));
    EXPECT_EQ(pixel(win, 80, 212), rgb_of(FL_BACKGROUND_COLOR));
    // Only this box is marked for drawing, so the bar would not be repainted afterwards to cover
    // red spilled over it. Rows 203 and 204 check both sides of the edge.
    tall->redraw(); // as paging or a changed label does
    Fl::flush();
    EXPECT_EQ(pixel(win, 80, 203), rgb_of(FL_RED));
    EXPECT_EQ(pixel(win, 80, 204), rgb_of(FL_BACKGROUND_COLOR)) << "the bar's top row";
    EXPECT_EQ(pixel(win, 80, 212), rgb_of(FL_BACKGROUND_COLOR));
    delete win;
}

// What the last callback reported. Data starts at -1, which differs from both the 0 of a move and
// the 1 of a pick, so a callback that never ran shows up.
struct Picks {
    int calls = 0;
    long data = -1;
    int y = 0, m = 0, d = 0;
};
Picks picks;

// Reads the date from the calendar during the callback, so the tests also prove that the date is
// already updated when the callback runs.
void on_pick(Fl_Widget *w, void *data) {
    auto *cal = static_cast<Zivu_Calendar *>(w);
    picks.calls++;
    picks.data = (long)(intptr_t)data;
    picks.y = cal->date().year();
    picks.m = cal->date().month();
    picks.d = cal->date().day();
}

struct Calendar : public ::testing::Test {
    Zivu_Window *win = nullptr;
    Zivu_Calendar *cal = nullptr;
    void SetUp() override {
        picks = Picks();
        // as the date picker builds it: no title, calendar above the bar
        win = new Zivu_Window(160, 220);
        win->client_area()->color(FL_WHITE);
        cal = new Zivu_Calendar(0, 0, win->w(), win->h() - 16, "");
        cal->callback(on_pick);
        win->client_area()->end();
        Zivu_Bar *bar = new Zivu_Bar(160, 16);
        bar->setting(0);
        new Fl_Button(0, 0, 32, 16, "Cancel");
        bar->end();
        win->attach_bar(bar, 1);
        ASSERT_EQ(cal->set(2024, 2, 10), 0);
        cal->update();
        show_and_wait(win);
    }
    void TearDown() override { delete win; }
    // The ASSERT macros need a function returning void, so the centre comes back through
    // references.
    void centre_of_day(int day, int &x, int &y) {
        int X, Y, W, H;
        ASSERT_EQ(cal->day_rect(day, X, Y, W, H), 0);
        x = X + W / 2;
        y = Y + H / 2;
    }
    void tap_arrow(int which) {
        int X, Y, W, H;
        ASSERT_EQ(cal->arrow_rect(which, X, Y, W, H), 0);
        tap(win, X + W / 2, Y + H / 2);
    }
};

TEST_F(Calendar, OpensAtTheDateItWasGiven) {
    EXPECT_EQ(cal->shown_year(), 2024);
    EXPECT_EQ(cal->shown_month(), 2);
    int X, Y, W, H;
    ASSERT_EQ(cal->day_rect(1, X, Y, W, H), 0);
    // Weeks start on Sunday, so Thursday is column 4 counted from 0, and its left edge is 640 / 7
    // = 91.
    EXPECT_EQ(X, 4 * 160 / 7) << "1 February 2024 is a Thursday";
    // February 2024 has 29 days; a day the month lacks gives -1.
    EXPECT_EQ(cal->day_rect(30, X, Y, W, H), -1);
    ASSERT_EQ(cal->day_rect(10, X, Y, W, H), 0);
    EXPECT_EQ(pixel(win, X + 3, Y + 3), rgb_of(cal->selection_color())) << "its day is selected";
    ASSERT_EQ(cal->day_rect(11, X, Y, W, H), 0);
    EXPECT_EQ(pixel(win, X + 3, Y + 3), 0xffffffu);
}

TEST_F(Calendar, RealTapOnADayCallsBackWithNonZeroData) {
    int x, y;
    centre_of_day(29, x, y);
    ASSERT_TRUE(xdo_click(
        win, x, y, [](void *) { return picks.calls > 0; }, nullptr));
    EXPECT_EQ(picks.calls, 1);
    EXPECT_NE(picks.data, 0);
    EXPECT_EQ(picks.y, 2024);
    EXPECT_EQ(picks.m, 2);
    EXPECT_EQ(picks.d, 29);
}

TEST_F(Calendar, ArrowsMoveWithZeroData) {
    tap_arrow(1);
    EXPECT_EQ(picks.calls, 1);
    EXPECT_EQ(picks.data, 0);
    EXPECT_EQ(cal->shown_month(), 3);
    EXPECT_EQ(picks.m, 3);
    EXPECT_EQ(picks.d, 10);

    int x, y;
    centre_of_day(31, x, y); // a day of the month on show
    tap(win, x, y);
    EXPECT_EQ(picks.calls, 2);
    EXPECT_EQ(picks.data, 1);
    EXPECT_EQ(picks.y * 10000 + picks.m * 100 + picks.d, 20240331);

    tap_arrow(-1); // no 31 February: the month's last day
    EXPECT_EQ(picks.y * 10000 + picks.m * 100 + picks.d, 20240229);
    tap_arrow(2);
    // A year forward from 29 February 2024 is clamped to the 28th. Going back two years keeps 28,
    // since the calendar does not remember the earlier 29 or 31.
    EXPECT_EQ(picks.y * 10000 + picks.m * 100 + picks.d, 20250228);
    tap_arrow(-2);
    tap_arrow(-2);
    EXPECT_EQ(picks.y * 10000 + picks.m * 100 + picks.d, 20230228);
    EXPECT_EQ(picks.data, 0);
    EXPECT_EQ(cal->shown_year(), 2023);
}

TEST_F(Calendar, OnlyAWholeTapOnADayPicks) {
    int x5, y5, x6, y6;
    centre_of_day(5, x5, y5);
    centre_of_day(6, x6, y6);
    press(win, x5, y5);
    release(win, x6, y6); // slid off to another day
    EXPECT_EQ(picks.calls, 0);
    // The month starts on a Thursday, so the first row's Sunday cell holds no day of February and
    // a tap there must leave the 10th selected.
    tap(win, 5, 20 + 14 + 5); // the first cell: January's, not shown
    EXPECT_EQ(picks.calls, 0);
    EXPECT_EQ(cal->date().day(), 10);
}

TEST_F(Calendar, KeysMoveAndPick) {
    // FLTK offers keyboard events to the focus widget first, so the calendar needs the focus
    // before any key is sent.
    Fl::focus(cal);
    auto key = [&](int k) {
        // The key is read from this global, not from the arguments of handle, so it has to be set
        // first.
        Fl::e_keysym = k;
        Fl::handle(FL_KEYBOARD, win);
    };
    key(FL_Right);
    EXPECT_EQ(picks.data, 0);
    EXPECT_EQ(picks.d, 11);
    // Down is one week: 11 + 7 = 18. Page Down then keeps the day and changes the month, and Enter
    // picks 18 March without moving.
    key(FL_Down);
    EXPECT_EQ(picks.d, 18);
    key(FL_Page_Down);
    EXPECT_EQ(picks.m, 3);
    key(FL_Enter);
    EXPECT_EQ(picks.data, 1);
    EXPECT_EQ(picks.y * 10000 + picks.m * 100 + picks.d, 20240318);
}

} // namespace
