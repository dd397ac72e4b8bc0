// window_test.cpp - the sync window on the private Xvfb: the selectors over a HOME of the
// test's own, the bar that cannot be moved, and what partner messages do
// to the button, the progress bar and the message output. Nothing here
// dials or writes /etc (no profile is dialled; pppd is never started).
#include "app.h"
#include "module_dialog.h"
#include "profiles.h"
#include "progress_widget.h"

#include "test_support.h"
#include "x11_fixture.h"

#include <orglib/device.h>
#include <harbel/list_browser.h>
#include <zivu/window.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Output.H>

#include <cstring>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

class Window : public TempHomeTest {
  protected:
    NetworkApp *app = nullptr;
    void TearDown() override {
        if (app) {
            app->window->hide();
            delete app->window;
            delete app;
        }
        TempHomeTest::TearDown();
    }
    void open() {
        app = new NetworkApp();
        app->refresh_selectors();
        show_and_wait(app->window);
    }
    std::string label(Fl_Widget *w) { return w->label() ? w->label() : ""; }
    PartnerMessage msg(uint16_t flags, const char *text) {
        PartnerMessage m;
        m.flags = flags;
        m.has_text = text != nullptr;
        m.text = text ? text : "";
        return m;
    }
};

TEST_F(Window, NoProfileFolder) {
    open();
    EXPECT_EQ(app->window->w(), 160);
    EXPECT_EQ(app->window->h(), 220);
    EXPECT_STREQ(app->window->label(), "Pelquin DuVire");
    EXPECT_EQ(label(app->via), "No profile");
    // output() is FLTK's flag for a widget that takes no input, so the empty selector cannot be
    // opened.
    EXPECT_TRUE(app->via->output());
    EXPECT_STREQ(app->status->value(), "Idle");
    EXPECT_EQ(label(app->action), "PDA <-> Desktop");
    // Sync with no profile neither dials nor writes anything.
    NetworkApp::sync_pressed(app->sync, app);
    EXPECT_EQ(app->pppd_pid, 0);
    EXPECT_STREQ(app->message->value(), "Synchronizing started");
    Fl::remove_timeout(NetworkApp::link_monitor, app);
}

// Every label of the sync window fits its room, "Cancel" on the Sync
// button too.
TEST_F(Window, EveryLabelFitsItsRoom) {
    open();
    EXPECT_EQ(cut_labels(app->window), std::vector<std::string>{});
    app->set_sync_label(true);
    EXPECT_EQ(label(app->sync), "Cancel");
    EXPECT_EQ(cut_labels(app->window), std::vector<std::string>{});
    app->set_sync_label(false);
    EXPECT_EQ(app->sync->labelsize(), 10) << "\"Sync\" gets its size back";
}

TEST_F(Window, ProfilesSortedLastDefaultChosen) {
    mkdir((home + "/.network").c_str(), 0700);
    put_file(".network/b", "vl_default=1\n");
    put_file(".network/a", "vl_default=1\n");
    put_file(".network/c", "vl_default=1\n");
    put_file(".vlb_info", "id=1\naction_saved=2\n");
    open();
    ASSERT_EQ(app->via->size(), 4); // three items and the end
    EXPECT_STREQ(app->via->text(0), "a");
    EXPECT_STREQ(app->via->text(2), "c");
    EXPECT_EQ(label(app->via), "c");
    EXPECT_FALSE(app->via->output());
    EXPECT_EQ(label(app->action), "Desktop -> PDA");
    // Picking a marks it and unmarks the others.
    app->via->value(0);
    app->via->do_callback();
    EXPECT_EQ(label(app->via), "a");
    EXPECT_EQ(get_file(".network/a"), "vl_default=1\n");
    EXPECT_EQ(get_file(".network/b"), "vl_default=0\n");
    EXPECT_EQ(get_file(".network/c"), "vl_default=0\n");
    // Picking an action saves it beside the registration keys.
    const Fl_Menu_Item *item = app->action->menu() + 1;
    app->action->value(item);
    app->action->picked(item);
    EXPECT_EQ(get_file(".vlb_info"), "action_saved=1\nid=1\n");
    EXPECT_EQ(label(app->action), "PDA -> Desktop");
}

// Closes the modal dialog that is open (an alert), as its button would.
void close_modal(void *seen) {
    // The timer may fire before the dialog is up; it then sets itself again every 0.05 seconds
    // until a modal window exists. Hiding that window ends the alert's own event loop.
    if (Fl_Window *m = Fl::modal()) {
        *(bool *)seen = true;
        m->hide();
    } else {
        Fl::repeat_timeout(0.05, close_modal, seen);
    }
}

TEST_F(Window, CustomWithoutModuleList) {
    open();
    bool alerted = false;
    Fl::add_timeout(0.05, close_modal, &alerted);
    const Fl_Menu_Item *custom = app->action->menu() + 3;
    app->action->value(custom);
    app->action->picked(custom);
    Fl::remove_timeout(close_modal, &alerted);
    EXPECT_TRUE(alerted);
    EXPECT_EQ(app->action->value(), 0);
    EXPECT_EQ(label(app->action), "PDA <-> Desktop");
    EXPECT_EQ(get_file(".vlb_info"), "action_saved=3\n");
    // The next refresh shows what the file holds.
    app->refresh_selectors();
    EXPECT_EQ(label(app->action), "Custom");
}

TEST_F(Window, NoDefaultProfileShowsNoLabel) {
    mkdir((home + "/.network").c_str(), 0700);
    put_file(".network/x", "vl_default=0\n");
    open();
    EXPECT_EQ(label(app->via), "");
    EXPECT_FALSE(app->via->output());
}

TEST_F(Window, ProgressBarIgnoresTheUser) {
    open();
    app->set_progress(0.3);
    Progress_Widget *p = app->progress;
    // The point lies three pixels inside the right end, where a slider that listened to the mouse
    // would jump to nearly full.
    int x = p->x() + p->w() - 3, y = p->y() + p->h() / 2;
    press(app->window, x, y);
    release(app->window, x, y);
    tap(app->window, p->x() + 2, y);
    EXPECT_DOUBLE_EQ(p->value(), 0.3);
    // handle() is called directly here, so the event position it looks at has to be set by hand.
    Fl::e_x = x;
    Fl::e_y = y;
    // A drag inside the bar is taken without moving it, and a push to the left of the bar is not
    // taken at all.
    EXPECT_EQ(p->handle(FL_DRAG), 1);
    Fl::e_x = p->x() - 5;
    EXPECT_EQ(p->handle(FL_PUSH), 0);
    EXPECT_DOUBLE_EQ(p->value(), 0.3);
}

TEST_F(Window, PartnerMessagesTable) {
    open();
    const struct {
        uint16_t flags;
        const char *text;
        const char *button, *message;
        int running;
        double progress;
    } steps[] = {
        {0x0301, "Contacts", "Cancel", "Contacts", 1, 0.3},
        {0x0C01, "Memo", "Cancel", "Memo", 1, 0.2},   // 12 modulo 10
        {0x00C1, "hidden", "Cancel", "Memo", 1, 0.2}, // keeps both
        {0x0000, nullptr, "Sync", "", 0, 0.0},        // empties the text
        {0x0501, "back", "Cancel", "back", 1, 0.5},
        {0x000E, "", "Sync", "back", 0, 0.0}, // end, result not told
        {0x0941, "x", "Cancel", "back", 1, 0.9},
        {0x0006, "", "Sync", "Operation aborted!", 0, 0.0},
        {0x000A, nullptr, "Sync", "Operation completed.", 0, 0.0},
    };
    for (const auto &s : steps) {
        app->handle_message(msg(s.flags, s.text));
        EXPECT_EQ(label(app->sync), s.button) << std::hex << s.flags;
        EXPECT_STREQ(app->message->value(), s.message) << std::hex << s.flags;
        EXPECT_EQ(app->running, s.running) << std::hex << s.flags;
        EXPECT_DOUBLE_EQ(app->progress->value(), s.progress) << std::hex << s.flags;
    }
    // A question waits for its dialog; one without text is dropped.
    app->handle_message(msg(0x0010, nullptr));
    EXPECT_TRUE(app->questions.empty());
    app->handle_message(msg(0x0010, "Replace?"));
    app->handle_message(msg(0x0012, "")); // end wins over question
    EXPECT_EQ(app->questions.size(), 1u);
    app->questions.clear();
    Fl::remove_timeout(NetworkApp::ask_question, app);
}

TEST_F(Window, ModuleRows) {
    ModuleLine heading, module, odd;
    parse_module_line("x:@Address Book:0:1", heading);
    parse_module_line("x:Contacts:2:0", module);
    parse_module_line("x:Odd:7:0", odd);
    EXPECT_EQ(module_row_text(heading), "@m@.@Address Book");
    EXPECT_EQ(module_row_text(module), "@.Contacts\t-->");
    EXPECT_EQ(module_row_text(odd), "@.Odd\t");
    Module_Dialog *d = new Module_Dialog();
    EXPECT_EQ(d->load_module_list(), 1); // no file
    EXPECT_FALSE(d->window->shown());
    delete d;
    put_file(".vlb_modules", "x:Address Book:0:1\na:b:c\nx:Contacts:2:0\n");
    d = new Module_Dialog();
    ASSERT_EQ(d->load_module_list(), 0);
    EXPECT_STREQ(d->window->label(), "Module setting");
    ASSERT_EQ(d->list->size(), 2);
    EXPECT_STREQ(d->list->text(2), "@.Contacts\t-->");
    EXPECT_EQ(d->list->data(1), (void *)1);
    delete d;
    pump(0.05);
}

} // namespace

namespace {

// The bar's button labelled label, or NULL.
Fl_Button *bar_button_of(Fl_Group *g, const char *label) {
    for (int i = 0; i < g->children(); i++) {
        Fl_Widget *w = g->child(i);
        if (Fl_Button *b = dynamic_cast<Fl_Button *>(w))
            if (b->label() && strcmp(b->label(), label) == 0) return b;
        if (Fl_Group *sub = w->as_group())
            if (Fl_Button *b = bar_button_of(sub, label)) return b;
    }
    return nullptr;
}

} // namespace

// The partner's question and the window's alerts open inside the work
// area as the X server has it, and a click on their buttons answers them.
TEST_F(Window, DialogsInsideTheWorkAreaAnsweredByClicks) {
    open();
    const char *question = "Replace \"100% @home\"?";
    auto ask = [&] {
        app->questions.push_back(question);
        NetworkApp::ask_question(app);
    };
    const struct {
        const char *what;
        const char *button;
        std::function<void()> opens;
        const char *text;
    } cases[] = {
        {"question, Yes", "Yes", ask, question},
        {"question, No", "No", ask, question},
        {"custom without module list", "Close",
         [&] {
             const Fl_Menu_Item *custom = app->action->menu() + 3;
             app->action->value(custom);
             app->action->picked(custom);
         },
         nullptr},
        {"log without a file", "Close",
         [&] {
             Fl_Button *log = bar_button_of(app->window, "Log");
             ASSERT_NE(log, nullptr);
             log->do_callback();
         },
         "Log is empty."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Dialog_Seen seen;
        answer_dialog({c.button, nullptr, nullptr}, &seen);
        c.opens();
        EXPECT_TRUE(seen.fault.empty()) << seen.fault;
        EXPECT_TRUE(seen.inside(DEVICE_SCREEN_W, DEVICE_WORK_H))
            << seen.window.x << "," << seen.window.y << " " << seen.window.w << "x"
            << seen.window.h;
        if (c.text) {
            EXPECT_EQ(seen.text, c.text);
        }
        EXPECT_FALSE(app->asking);
    }
    EXPECT_TRUE(app->questions.empty());
}

namespace {

bool popup_seen = false;
// Closes a pop-up menu that a test did not want, so a fault fails the
// test instead of hanging it.
void close_stray_popup(void *) {
    if (Fl::grab()) {
        popup_seen = true;
        (void)!system("xdotool key Escape");
    }
    Fl::repeat_timeout(0.5, close_stray_popup);
}

} // namespace

// A press that another program's window took (it closed on it) leaves its
// release to the module rows below: with a row chosen before, it opens no
// action pop-up.
TEST_F(Window, ModuleRowIgnoresTheReleaseOfAnotherProgramsPress) {
    put_file(".vlb_modules", "x:Address Book:0:1\nx:Contacts:2:0\n");
    Module_Dialog *d = new Module_Dialog();
    ASSERT_EQ(d->load_module_list(), 0);
    d->window->wait_for_expose();
    pump(0.2);
    int x = d->window->x() + 40;
    // "Contacts", below the heading (drawn larger)
    int y = d->window->y() + d->list->y() + 3 * d->list->textsize();
    popup_seen = false;
    Fl::add_timeout(0.5, close_stray_popup);
    // a tap of its own chooses the row and opens the pop-up (closed again)
    (void)!system(
        ("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str());
    pump(1.2);
    ASSERT_EQ(d->list->value(), 2);
    ASSERT_TRUE(popup_seen);
    popup_seen = false;
    ASSERT_EQ(foreign_press_then_release(x, y), 0);
    pump(1.2);
    EXPECT_FALSE(popup_seen) << "the action pop-up opened";
    Fl::remove_timeout(close_stray_popup);
    delete d;
    pump(0.05);
}
