// windows_test.cpp - the windows in this process on the private Xvfb: layout, the folder
// menu, the reader's lines, the composer's texts and the settings dialog
// with its password window. Sending and receiving with real peers is
// windows_e2e.sh, Net Tool with the real dial-up tool net_tool_e2e.sh.
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include <orglib/fl_fit.h>
#include <orglib/msg.h>

#include <sys/stat.h>
#include <unistd.h>

#include "mailui.h"
#include "quillo_test.h"
#include "x11_fixture.h"

#include <orglib/device.h>

namespace {

// The widget of win labelled label (the first one).
Fl_Widget *child(Fl_Group *win, const char *label) {
    // Depth first, in child order: a widget's own label is compared before its children are
    // searched. Widgets without a label are skipped because strcmp cannot take a null, and
    // as_group() is null for anything that holds no children.
    for (int i = 0; i < win->children(); i++) {
        Fl_Widget *w = win->child(i);
        if (w->label() && strcmp(w->label(), label) == 0) return w;
        if (Fl_Group *g = w->as_group())
            if (Fl_Widget *in = child(g, label)) return in;
    }
    // Callers that may miss check for null first, as MainWindow does for its buttons.
    return nullptr;
}

// An alert opened during the next call is closed after a moment, as a
// user would; its text lands on standard error.
void close_next_dialog() {
    // The timer has to be set before the call that raises the alert, since that call returns only
    // once the alert is closed; the alert's own event loop fires it. With no modal window after
    // 0.3 s it does nothing.
    Fl::add_timeout(0.3, [](void *) {
        if (Fl::modal()) Fl::modal()->hide();
    });
}

// Each test gets fresh folder files and settings, but the windows belong to the global mail_ui and
// outlive a test. SetUp therefore puts config, folder title and list back to the Inbox state, and
// TearDown hides what a test left open.
class WindowsTest : public MailHomeTest {
  protected:
    MailUI *ui = &mail_ui;
    void SetUp() override {
        MailHomeTest::SetUp();
        msg_name("quillo");
        // The name holds the Latin-1 byte C5, which the settings dialog must show as UTF-8 and
        // write back as the same single byte. There is no servertype line, so neither server type
        // starts selected.
        settings("uname Ann \xc5\nemail ann@example.org\npassword secret\nkeep_stat keep\n");
        // The first message has an 8-bit subject, an "@" inside one field and at the start of
        // another, and a tab in its body, all of which the browser could misread. The second has
        // no From: header.
        put(mail("Inbox"), "From a b\nSubject: caf\xe9 @x\nFrom: @Bob\n\nline 1\n\tcol2\n"
                           "From c d\nSubject: second\n\nbody\n");
        put(mail("Sent"), "From e f\nSubject: sent one\n\nx\n");
        // The indexes are made from the folder files, so they come after both put() calls.
        write_index("Inbox");
        write_index("Sent");
        // Built only by the first test that runs; later tests reuse the same main window.
        if (!ui->main_window) {
            make_main_window(ui);
            // The browser keeps the pointer to this array, so it must be static. The zero ends the
            // list of widths.
            static int widths[] = {70, 70, 0};
            ui->list->column_widths(widths);
        }
        // Read anew for each test, as SettingsDialog changes the configuration in memory too.
        std::string path = config_path();
        read_config(path.c_str(), &ui->config);
        set_folder_title("Inbox");
        load_list(ui, "Inbox");
        show_and_wait(ui->main_window);
    }
    void TearDown() override {
        // A window that no test has opened yet is null, and settings_dialog is null again once its
        // dialog was closed with OK.
        for (Fl_Window *w : {ui->reader, ui->composer, ui->settings_dialog, ui->settings_password})
            if (w) w->hide();
        pump(0.05);
        MailHomeTest::TearDown();
    }
};

TEST_F(WindowsTest, MainWindow) {
    Fl_Window *win = ui->main_window;
    EXPECT_EQ(win->w(), 161);
    EXPECT_EQ(win->h(), 240);
    EXPECT_STREQ(win->label(), "quillo");
    struct {
        const char *label;
        int x, y, w, h;
    } buttons[] = {{"New", 1, 222, 34, 15},
                   {"Retrieve", 39, 222, 41, 15},
                   {"Send Outbox", 85, 222, 55, 15},
                   {"quillo V1.0", 104, 0, 55, 15}};
    for (auto &b : buttons) {
        Fl_Widget *w = child(win, b.label);
        ASSERT_NE(w, nullptr) << b.label;
        EXPECT_EQ(w->x(), b.x);
        EXPECT_EQ(w->y(), b.y);
        EXPECT_EQ(w->w(), b.w);
        EXPECT_EQ(w->h(), b.h);
    }
    // Lines show their text literally, 8-bit text drawn as UTF-8.
    ASSERT_EQ(ui->list->size(), 2);
    EXPECT_STREQ(ui->list->text(1), "@.caf\xc3\xa9 @x\t@.@Bob");
    EXPECT_STREQ(ui->list->text(2), "@.second\t@.");
}

TEST_F(WindowsTest, FolderWithoutIndexIsIndexed) {
    // The folder file stays and only its index goes, so load_list has to build the index again.
    unlink(mail("Sent.index").c_str());
    testing::internal::CaptureStderr();
    load_list(ui, "Sent");
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ui->list->size(), 1);
    EXPECT_EQ(get(mail("Sent.index")), "0:0\nSubject: sent one\n\n");
    // No folder at all: an empty list.
    testing::internal::CaptureStderr();
    // SetUp makes no Outbox, so there is neither an index nor a folder to build one from.
    load_list(ui, "Outbox");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError opening " + mail("Outbox.index") + "\n");
    EXPECT_EQ(ui->list->size(), 0);
}

TEST_F(WindowsTest, FolderMenu) {
    // find_item takes a path from the top of the menu, so plain "Inbox" is the submenu's title and
    // not the entry of that name inside it.
    const Fl_Menu_Item *title = ui->main_menu->find_item("Inbox");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->submenu());
    const Fl_Menu_Item *sent = ui->main_menu->find_item("Inbox/Sent");
    ASSERT_NE(sent, nullptr);
    // picked() runs the item's callback as a mouse choice would.
    ui->main_menu->picked(sent);
    EXPECT_EQ(ui->folder.name, "Sent");
    EXPECT_NE(ui->main_menu->find_item("Sent/Trash"), nullptr); // the title changed
    ASSERT_EQ(ui->list->size(), 1);
    EXPECT_STREQ(ui->list->text(1), "@.sent one\t@.");
}

// The folder menu by taps alone: a tap on its title opens it and picks
// nothing, a tap on "Sent" lists the Sent folder.
TEST_F(WindowsTest, FolderMenuByTaps) {
    Fl_Window *win = ui->main_window;
    static int title_x, title_y;
    title_x = win->x() + 70; // "Inbox", right of "Options"
    title_y = win->y() + 7;
    static std::vector<std::string> open_after_title;
    open_after_title.clear();
    // once the pull-down is up: note it, then tap its third item
    Fl::add_timeout(0.6, [](void *) {
        std::vector<Fl_Window *> menus;
        for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
            if (w->menu_window() && w->shown()) menus.push_back(w);
        open_after_title.push_back(std::to_string(menus.size()));
        Fl_Window *pull = nullptr; // the pull-down: the tallest menu window
        for (Fl_Window *w : menus)
            if (!pull || w->h() > pull->h()) pull = w;
        if (!pull) return;
        int x = pull->x() + pull->w() / 2, y = pull->y() + pull->h() * 5 / 8; // Sent of 4
        (void)!system(
            ("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1")
                .c_str());
    });
    (void)!system(("xdotool mousemove " + std::to_string(title_x) + " " + std::to_string(title_y) +
                   " click 1")
                      .c_str());
    pump(1.5);
    ASSERT_EQ(open_after_title.size(), 1u) << "the pull-down opened and stayed open";
    EXPECT_NE(open_after_title[0], "0");
    EXPECT_EQ(ui->folder.name, "Sent");
    ASSERT_EQ(ui->list->size(), 1);
    EXPECT_STREQ(ui->list->text(1), "@.sent one\t@.");
}

TEST_F(WindowsTest, EmptyTrash) {
    put(mail("Trash"), "From x\nSubject: old\n\n");
    write_index("Trash");
    ui->main_menu->picked(ui->main_menu->find_item("Inbox/Trash"));
    ASSERT_EQ(ui->list->size(), 1);
    ui->main_menu->picked(ui->main_menu->find_item("Options/Empty Trash"));
    EXPECT_EQ(ui->list->size(), 0);
    EXPECT_EQ(get(mail("Trash")), "");
}

TEST_F(WindowsTest, ReaderAndDelete) {
    ui->list->value(1);
    ui->list->do_callback();
    pump(0.1);
    ASSERT_NE(ui->reader, nullptr);
    EXPECT_TRUE(ui->reader->shown());
    EXPECT_EQ(ui->reader->w(), 162);
    EXPECT_EQ(ui->reader->h(), 238);
    std::vector<std::string> lines;
    for (int i = 1; i <= ui->reader_list->size(); i++) lines.push_back(ui->reader_list->text(i));
    std::vector<std::string> want = {"@.Subject: caf\xc3\xa9 @x",
                                     "@.From: @Bob",
                                     "@." + std::string(24, '-'),
                                     "@.",
                                     "@.line 1",
                                     "@.\t@.col2"};
    EXPECT_EQ(lines, want);
    Fl_Widget *reply = child(ui->reader, "Reply");
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(reply->visible());
    EXPECT_FALSE(reply->active());

    ui->reader_delete->do_callback();
    pump(0.05);
    EXPECT_FALSE(ui->reader->shown());
    EXPECT_EQ(get(mail("Trash")), "From a b\nSubject: caf\xe9 @x\nFrom: @Bob\n\nline 1\n\tcol2\n");
    ASSERT_EQ(ui->list->size(), 1);
    EXPECT_STREQ(ui->list->text(1), "@.second\t@.");
}

// With a message chosen, a press that another program's window took (it
// closed on it) leaves its release to the list: the reader stays shut.
TEST_F(WindowsTest, ReleaseOfAnotherProgramsPressOpensNoReader) {
    Fl_Window *win = ui->main_window;
    ui->list->value(1);
    ASSERT_EQ(foreign_press_then_release(win->x() + 40, win->y() + ui->list->y() + 5), 0);
    pump(0.2);
    EXPECT_TRUE(ui->reader == nullptr || !ui->reader->shown()) << "the reader opened";
    EXPECT_EQ(ui->list->value(), 1);
}

TEST_F(WindowsTest, ComposerCancelAndSendLater) {
    on_new(nullptr, ui);
    pump(0.05);
    ASSERT_TRUE(ui->composer->shown());
    ui->to_input->value("bob@example.net");
    ui->subject_input->value("typed");
    child(ui->composer, "Cancel")->do_callback();
    EXPECT_FALSE(ui->composer->shown());
    on_new(nullptr, ui);
    pump(0.05);
    EXPECT_STREQ(ui->to_input->value(), "");
    EXPECT_STREQ(ui->subject_input->value(), "");
    EXPECT_STREQ(ui->body_input->value(), "");

    // Typed text is UTF-8; the folder keeps Latin-1.
    ui->to_input->value("bob@example.net");
    ui->subject_input->value("caf\xc3\xa9");
    child(ui->composer, "Send Later")->do_callback();
    EXPECT_NE(get(mail("Outbox")).find("\nSubject: caf\xe9\n"), std::string::npos);
    on_new(nullptr, ui);
    pump(0.05);

    // Send Later with an empty body stores the stand-in text.
    ui->to_input->value("bob@example.net");
    child(ui->composer, "Send Later")->do_callback();
    EXPECT_STREQ(ui->body_input->value(), "<no content>");
    EXPECT_FALSE(ui->composer->shown());
    EXPECT_NE(get(mail("Outbox")).find("\n\n<no content>\n \n"), std::string::npos);
}

// Every input label of the composer is on the screen whole: none reaches
// the window's left edge, where its first letters would be cut off.
TEST_F(WindowsTest, ComposerLabelsShowWhole) {
    on_new(nullptr, ui);
    show_and_wait(ui->composer);
    pump(0.1);
    // The toolkit draws such a label right-aligned in the room from the
    // window's edge to 3 pixels before the input.
    for (Fl_Input *in : {ui->to_input, ui->cc_input, ui->subject_input}) {
        int lw = 0, lh = 0;
        in->measure_label(lw, lh);
        EXPECT_LE(lw, in->x() - 3) << in->label();
        EXPECT_GE(in->labelsize(), 8) << in->label();
    }
    EXPECT_EQ(ui->to_input->labelsize(), 9);
}

// No label of any window is wider than the room its widget gives it, where
// its ends would be cut or drawn over; only these are too long for their
// room even at the smallest size.
std::vector<std::string> cut_labels_but_long(Fl_Window *w) {
    static const char *too_long[] = {"Send Outbox: ", "Server Type:: ", "Password:: ",
                                     "delete msgs from server: "};
    std::vector<std::string> cut;
    for (const std::string &c : cut_labels(w)) {
        bool known = false;
        for (const char *t : too_long) known = known || c.rfind(t, 0) == 0;
        if (!known) cut.push_back(c);
    }
    return cut;
}

TEST_F(WindowsTest, EveryLabelFitsItsRoom) {
    EXPECT_EQ(cut_labels_but_long(ui->main_window), std::vector<std::string>{}) << "main";
    // the builders replace these without deleting them, as their callers do
    for (Fl_Window **w : {&ui->reader, &ui->composer, &ui->settings_dialog, &ui->settings_password,
                          &ui->fetch_password, &ui->receiving}) {
        delete *w;
        *w = nullptr;
    }
    Fl_Window *(*makers[])(MailUI *) = {make_reader_window, make_compose_window,
                                        make_settings_dialog, make_fetch_password_window,
                                        make_receiving_window};
    for (auto make : makers) {
        Fl_Window *w = make(ui);
        EXPECT_EQ(cut_labels_but_long(w), std::vector<std::string>{}) << w->label();
    }
    EXPECT_EQ(cut_labels(ui->settings_password), std::vector<std::string>{});
    EXPECT_EQ(ui->delete_button->labelsize(), (int)FIT_MIN_LABELSIZE);
}

TEST_F(WindowsTest, ComposerStaysOpenWhenTheOutboxFails) {
    ASSERT_EQ(mkdir(mail("Outbox").c_str(), 0700), 0);
    on_new(nullptr, ui);
    pump(0.05);
    ui->to_input->value("bob@example.net");
    ui->body_input->value("keep me");
    testing::internal::CaptureStderr();
    close_next_dialog();
    child(ui->composer, "Send Later")->do_callback();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quillo: Unable to write file!\n");
    EXPECT_TRUE(ui->composer->shown());
    EXPECT_STREQ(ui->body_input->value(), "keep me");
}

TEST_F(WindowsTest, SettingsDialog) {
    on_mailserver_settings(nullptr, ui);
    pump(0.05);
    Fl_Window *dlg = ui->settings_dialog;
    ASSERT_TRUE(dlg && dlg->shown());
    EXPECT_EQ(dlg->w(), 155);
    EXPECT_EQ(dlg->h(), 179);
    EXPECT_STREQ(ui->password_button->label(), "-attached-");
    EXPECT_STREQ(ui->name_input->value(), "Ann \xc3\x85");
    EXPECT_FALSE(ui->delete_button->value()); // keep_stat "keep"
    EXPECT_FALSE(ui->pop3_button->value());
    EXPECT_FALSE(ui->imap_button->value());

    // Cancel in the password window forgets the password.
    ui->password_button->do_callback();
    pump(0.05);
    EXPECT_TRUE(ui->settings_password->shown());
    EXPECT_STREQ(ui->settings_password_input->value(), "secret");
    child(ui->settings_password, "Cancel")->do_callback();
    EXPECT_STREQ(ui->password_button->label(), "-prompt-");
    EXPECT_STREQ(ui->settings_password_input->value(), "");
    ui->delete_button->value(1);
    ui->imap_button->setonly();
    child(dlg, "OK")->do_callback();
    pump(0.05);
    EXPECT_EQ(get(dir + "/.quillo"), "uname Ann \xc5\nemail ann@example.org\nservertype imap\n"
                                     "servername \nusername \npassword \nsmtpserver \n"
                                     "mail_user ann@example.org\nkeep_stat \n");
    EXPECT_EQ(ui->settings_dialog, nullptr);

    // Cancel saves nothing.
    std::string before = get(dir + "/.quillo");
    on_mailserver_settings(nullptr, ui);
    pump(0.05);
    EXPECT_TRUE(ui->imap_button->value());
    EXPECT_TRUE(ui->delete_button->value());
    ui->name_input->value("Changed");
    child(ui->settings_dialog, "Cancel")->do_callback();
    EXPECT_EQ(get(dir + "/.quillo"), before);
}

TEST_F(WindowsTest, AddressCheckWarnsOnly) {
    on_new(nullptr, ui);
    pump(0.05);
    ui->to_input->value("no-at-sign");
    testing::internal::CaptureStderr();
    close_next_dialog();
    ui->to_input->do_callback();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quillo: Invalid Email Address\n");
    EXPECT_STREQ(ui->to_input->value(), "no-at-sign");
}

// The address alert opens inside the work area as the X server has it,
// and a click on its Close button answers it.
TEST_F(WindowsTest, AddressAlertInsideTheWorkAreaClosedByAClick) {
    on_new(nullptr, ui);
    pump(0.05);
    ui->to_input->value("no-at-sign");
    Dialog_Seen seen;
    answer_dialog({"Close", nullptr, nullptr}, &seen);
    testing::internal::CaptureStderr();
    ui->to_input->do_callback();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(seen.fault.empty()) << seen.fault;
    EXPECT_EQ(seen.text, "Invalid Email Address");
    EXPECT_TRUE(seen.inside(DEVICE_SCREEN_W, DEVICE_WORK_H))
        << seen.window.x << "," << seen.window.y << " " << seen.window.w << "x" << seen.window.h;
}

} // namespace
