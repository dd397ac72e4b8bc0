// notice_test.cpp - the launch notice on a real display: its window, its own copy of the
// text, and when it goes away.
#include "notice.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <cstring>

namespace {

Fl_Window *notice; // kept: hidden windows drop out of the toolkit's list

Fl_Window *notice_window() {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->w() == 100 && w->h() == 18) return w;
    return nullptr;
}

// Whether we hear of the windows that map or move on the screen.
bool root_watched() {
    XWindowAttributes attr;
    return XGetWindowAttributes(fl_display, RootWindow(fl_display, fl_screen), &attr) &&
           (attr.your_event_mask & SubstructureNotifyMask);
}

// Runs the toolkit until *done is set by a timeout (or 10 s pass).
void run_until(const bool *done) {
    for (int i = 0; i < 1000 && !*done; i++) Fl::wait(0.01);
}

TEST(Notice, WindowAndCopiedText) {
    char text[32];
    strcpy(text, "To Do");
    show_notice(text);
    strcpy(text, "garbage"); // the caller's buffer is gone or reused

    Fl_Window *w = notice = notice_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->shown());
    EXPECT_EQ(w->x(), (Fl::w() - 100) / 2);
    EXPECT_EQ(w->y(), (2 * Fl::h() - 18) / 3);
    EXPECT_FALSE(w->border());
    EXPECT_EQ(w->color(), FL_BLACK);
    ASSERT_EQ(w->children(), 1);
    Fl_Widget *box = w->child(0);
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);
    EXPECT_EQ(box->w(), 100);
    EXPECT_EQ(box->h(), 18);
    EXPECT_EQ(box->box(), FL_NO_BOX);
    EXPECT_STREQ(box->label(), "To Do");
    EXPECT_EQ(box->labelsize(), 10);
    EXPECT_EQ(box->labelcolor(), FL_WHITE);
    EXPECT_TRUE(root_watched());

    // Hidden 3000 ms after the earliest showing still pending: a second
    // showing 1.5 s later neither prolongs nor shortens it.  Timeouts fire in
    // the order they fall due, so the checks below hold on a slow machine too.
    bool shown_before = false, shown_after = true, done = false;
    Fl::add_timeout(1.5, [](void *) { show_notice("Contacts"); });
    Fl::add_timeout(
        2.9, [](void *p) { *static_cast<bool *>(p) = notice->visible(); }, &shown_before);
    Fl::add_timeout(
        3.5, [](void *p) { *static_cast<bool *>(p) = notice->visible(); }, &shown_after);
    Fl::add_timeout(
        3.6, [](void *p) { *static_cast<bool *>(p) = true; }, &done);
    run_until(&done);
    ASSERT_TRUE(done);
    EXPECT_TRUE(shown_before);
    EXPECT_FALSE(shown_after);
    EXPECT_FALSE(root_watched()) << "the screen is watched with no notice shown";
    EXPECT_STREQ(notice->child(0)->label(), "Contacts");
}

} // namespace
