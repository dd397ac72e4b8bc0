// mailui.cpp - the callbacks of the mail client's windows.
#include "mailui.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/msg.h>

#include "net_tool.h"
#include "receive.h"
#include "smtp.h"

// Connects the mail client's windows to the folder, sending and receiving code: FLTK callbacks
// read the widgets, call the core and show what came of it. They share one global object with the
// widgets, the listed folder and its message offsets, the message in the reader and the settings.
// Offsets go stale when a folder's file changes, so actions that change the folder on screen list
// it again. Windows such as the reader and composer are dropped and rebuilt on opening, so their
// builder must run before their widget pointers are used. Text is Latin-1 in the files and UTF-8
// in the widgets.
MailUI mail_ui;

// The MailUI a callback acts on: the user data of every widget and window
// the builders make, and of the Options menu's items.
static MailUI *app_of(void *data) {
    return static_cast<MailUI *>(data);
}

// Menu items whose user data is their own (a folder name, an edit action)
// reach it through their menu's window.
static MailUI *window_app(Fl_Widget *w) {
    return app_of(w->window()->user_data());
}

void show_alert(const std::string &text) {
    msg_error("%s", text.c_str());
    std::string shown = latin1_to_utf8(text);
    dialog_alert(shown.c_str());
}

static void show_message_box(const char *text) {
    dialog_message(text);
}

// A browser line of tab-separated columns, each drawn as it stands.
static std::string columns_line(const std::string &text) {
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t tab = text.find('\t', at);
        // With no tab left, npos as the count takes the rest of the text. "Hi\tBob" gives
        // substr(0, 2) = "Hi", then at = 3 and "Bob". The tabs are added outside browser_line
        // because the browser splits its columns at them.
        out += browser_line(text.substr(at, tab == std::string::npos ? tab : tab - at));
        if (tab == std::string::npos) break;
        out += '\t';
        at = tab + 1;
    }
    return out;
}

void load_list(MailUI *ui, const char *name) {
    ui->list->clear();
    // A folder whose index is gone (mail copied in by hand) gets one.
    if (load_folder_list(name, &ui->folder) < 0 && write_index(name) == 0)
        load_folder_list(name, &ui->folder);
    // Lines go in by index order, so browser line k belongs to offsets[k - 1]; show_message relies
    // on this.
    for (const std::string &line : ui->folder.lines) ui->list->add(columns_line(line).c_str());
    ui->list->redraw();
    // Draws the list now rather than when control returns to the event loop, which matters when
    // send_outbox calls this in the middle of a long send.
    Fl::flush();
}

static bool current_is(MailUI *ui, const char *name) {
    // A substring match. Before a folder has been listed the name is empty, and none of the names
    // asked for is found in it.
    return ui->folder.name.find(name) != std::string::npos;
}

// A window built anew each time: the old one goes first.
static void drop(Fl_Window *&win) {
    if (!win) return;
    win->hide();
    // delete_widget puts the deletion off until the event loop runs, so a callback may drop the
    // window it was called from. The window's children go with it, and their pointers in MailUI
    // stay stale until the builder sets new ones.
    Fl::delete_widget(win);
    win = nullptr;
}

// What an input holds, as the 8-bit text the files keep; and back.
static std::string input_text(Fl_Input *in) {
    return utf8_to_latin1(in->value() ? in->value() : "");
}

static void show_text(Fl_Input *in, const std::string &text) {
    in->value(latin1_to_utf8(text).c_str());
}

// ---- main window

void show_message(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    int n = ui->list->value();
    if (n <= 0 || n > (int)ui->folder.offsets.size()) return;
    long start = ui->folder.offsets[n - 1];
    long end = message_end(ui->folder, n - 1);
    drop(ui->reader);
    make_reader_window(ui);
    static int widths[] = {100, 70, 0};
    ui->reader_list->column_widths(widths);
    ui->reader->show();
    ui->selected_start = start;
    ui->selected_end = end;
    std::vector<std::string> lines;
    int r = start < 0 ? -2 : read_message(ui->folder.name.c_str(), start, end, &lines);
    if (r == -2) {
        ui->reader->hide();
        show_alert("The folder has changed; its list is read again.");
        load_list(ui, ui->folder.name.c_str());
        return;
    }
    for (const std::string &line : lines) ui->reader_list->add(columns_line(line).c_str());
}

void on_new(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    drop(ui->composer);
    make_compose_window(ui);
    ui->composer->show();
}

// Passed to send_outbox as a callback, with the MailUI as data. Sending takes messages from Outbox
// to Sent, so another folder on screen needs no reload.
static void reload_after_move(void *data) {
    MailUI *ui = (MailUI *)data;
    if (current_is(ui, "Outbox"))
        load_list(ui, "Outbox");
    else if (current_is(ui, "Sent"))
        load_list(ui, "Sent");
}

static void send_all(MailUI *ui) {
    std::string error;
    ui->main_window->cursor(FL_CURSOR_WAIT);
    // send_outbox runs inside this callback and keeps the event loop waiting, so the wait cursor
    // has to be pushed out first.
    Fl::flush();
    int sent = send_outbox(&error, reload_after_move, ui);
    ui->main_window->cursor(FL_CURSOR_DEFAULT);
    // A message that went before the failure still moved.
    if (sent > 0) reload_after_move(ui);
    if (!error.empty()) show_alert(error);
    if (sent > 0) show_message_box("Outbox sent successfully!");
}

void on_send_outbox(Fl_Widget *, void *data) {
    send_all(app_of(data));
}

void on_net_tool(Fl_Widget *, void *) {
    start_net_tool(); // what went wrong is on standard error
}

void on_empty_trash(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    if (empty_trash() < 0) show_alert("Unable to empty the Trash!");
    if (current_is(ui, "Trash")) load_list(ui, "Trash");
}

void on_exit(Fl_Widget *, void *) {
    exit(0);
}

void select_folder(Fl_Widget *w, void *name) {
    MailUI *ui = window_app(w);
    set_folder_title((const char *)name);
    ui->main_menu->redraw();
    ui->list->clear();
    Fl::flush();
    load_list(ui, (const char *)name);
}

// ---- reader

void on_reader_done(Fl_Widget *, void *data) {
    app_of(data)->reader->hide();
}

void on_delete_message(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    ui->reader->hide();
    int r = move_message(ui->folder.name.c_str(), "Trash", ui->selected_start, ui->selected_end);
    if (r == -2) show_alert("The folder has changed; its list is read again.");
    if (r == -1) show_alert("Unable to move the message to the Trash!");
    load_list(ui, ui->folder.name.c_str());
}

void on_reply(Fl_Widget *, void *) {}

// ---- composer

// Stores the composed message; the composer stays open when it could not.
static bool store_composed(MailUI *ui) {
    if (!*ui->body_input->value()) ui->body_input->value("<no content>");
    Composed msg{input_text(ui->to_input), input_text(ui->cc_input), input_text(ui->subject_input),
                 input_text(ui->body_input)};
    std::string error;
    if (append_to_outbox(msg, time(nullptr), &ui->config, &error) < 0) {
        show_alert(error);
        return false;
    }
    ui->composer->hide();
    if (current_is(ui, "Outbox")) load_list(ui, "Outbox");
    return true;
}

void on_send(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    if (store_composed(ui)) send_all(ui);
}

void on_send_later(Fl_Widget *, void *data) {
    store_composed(app_of(data));
}

void on_compose_cancel(Fl_Widget *, void *data) {
    app_of(data)->composer->hide();
}

static void check_address(Fl_Widget *w) {
    const char *text = ((Fl_Input *)w)->value();
    // Tests for an '@' and nothing more: "bob" brings the alert, "a@" does not. The text is left
    // alone and sending is not blocked.
    if (!strchr(text ? text : "", '@')) show_alert("Invalid Email Address");
}

void check_to_address(Fl_Widget *w, void *) {
    check_address(w);
}

void check_cc_address(Fl_Widget *w, void *) {
    check_address(w);
}

void check_email_address(Fl_Widget *w, void *) {
    check_address(w);
}

void on_edit(Fl_Widget *w, void *action) {
    Fl_Multiline_Input *body = window_app(w)->body_input;
    std::string what = (const char *)action;
    if (what == "copy") {
        body->copy(1);
    } else if (what == "cut") {
        body->copy(1);
        body->cut();
    } else if (what == "paste") {
        Fl::paste(*body, 1);
    } else if (what == "undo") {
        body->undo();
    }
    Fl::focus(body);
}

// ---- settings

static void fill_settings(MailUI *ui) {
    const MailConfig &c = ui->config;
    // label() keeps the pointer it is given, which is fine for literals but not for a temporary
    // string.
    ui->password_button->label(c.get(CFG_PASSWORD).empty() ? "-prompt-" : "-attached-");
    show_text(ui->name_input, c.get(CFG_UNAME));
    show_text(ui->email_input, c.get(CFG_EMAIL));
    show_text(ui->server_input, c.get(CFG_SERVERNAME));
    show_text(ui->user_input, c.get(CFG_USERNAME));
    show_text(ui->smtp_input, c.get(CFG_SMTPSERVER));
    show_text(ui->settings_password_input, c.get(CFG_PASSWORD));
    const std::string &type = c.get(CFG_SERVERTYPE);
    ui->pop3_button->value(type.find("pop3") != std::string::npos);
    // POP3 wins when the type holds both words, the same order fetchmailrc_text uses, so the
    // dialog shows the protocol that will run.
    ui->imap_button->value(!ui->pop3_button->value() && type.find("imap") != std::string::npos);
    // The button means the opposite of the stored value: "keep" leaves it off, a value without
    // "keep" turns it on.
    ui->delete_button->value(c.get(CFG_KEEP_STAT).find("keep") == std::string::npos);
}

void on_mailserver_settings(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    drop(ui->settings_password);
    drop(ui->settings_dialog);
    make_settings_dialog(ui);
    ui->settings_dialog->show();
    std::string path = config_path();
    if (read_config(path.c_str(), &ui->config) == 0) fill_settings(ui);
}

void on_password_button(Fl_Widget *, void *data) {
    app_of(data)->settings_password->show();
}

void on_settings_password_ok(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    if (*ui->settings_password_input->value()) {
        ui->password_button->label("-attached-");
        ui->settings_dialog->show();
    } else {
        ui->password_button->label("-prompt-");
    }
    ui->settings_password->hide();
}

void on_settings_password_cancel(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    ui->settings_password_input->value("");
    ui->password_button->label("-prompt-");
    ui->settings_password->hide();
}

static void close_settings(MailUI *ui) {
    drop(ui->settings_password);
    drop(ui->settings_dialog);
}

void on_settings_ok(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    MailConfig &c = ui->config;
    c.put(CFG_UNAME, input_text(ui->name_input));
    c.put(CFG_EMAIL, input_text(ui->email_input));
    if (ui->pop3_button->value())
        c.put(CFG_SERVERTYPE, "pop3");
    else if (ui->imap_button->value())
        c.put(CFG_SERVERTYPE, "imap");
    c.put(CFG_KEEP_STAT, ui->delete_button->value() ? "" : "keep");
    c.put(CFG_SERVERNAME, input_text(ui->server_input));
    c.put(CFG_USERNAME, input_text(ui->user_input));
    c.put(CFG_SMTPSERVER, input_text(ui->smtp_input));
    c.put(CFG_PASSWORD, input_text(ui->settings_password_input));
    c.put(CFG_MAIL_USER, c.get(CFG_EMAIL));
    std::string path = config_path();
    if (write_config(path.c_str(), c) != 0) show_alert("Unable to save the mail settings!");
    close_settings(ui);
}

void on_settings_cancel(Fl_Widget *, void *data) {
    close_settings(app_of(data));
}

// ---- receiving

static void show_progress(const char *text, void *data) {
    // retrieve_mail calls this while the event loop stands still, so the new text has to be drawn
    // from here.
    MailUI *ui = (MailUI *)data;
    ui->receiving_text->value(text);
    ui->receiving->redraw();
    wait_redrawn(ui->receiving);
    Fl::flush();
}

static void run_fetchmail(MailUI *ui, const MailConfig &account) {
    drop(ui->receiving);
    make_receiving_window(ui);
    ui->receiving->show();
    std::string path = config_path();
    read_config(path.c_str(), &ui->config);
    std::string text =
        "connecting server " + ui->config.get(CFG_SERVERNAME) + " and getting messages";
    show_progress(text.c_str(), ui);
    std::string status;
    retrieve_mail(account, &status, show_progress, ui);
    std::string shown = latin1_to_utf8(status);
    ui->receiving_text->value(shown.c_str());
    ui->receiving_ok->show();
    ui->receiving->redraw();
    Fl::flush();
}

void on_retrieve(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    if (ui->config.get(CFG_PASSWORD).empty()) {
        drop(ui->fetch_password);
        make_fetch_password_window(ui);
        ui->fetch_password->show();
        return;
    }
    MailConfig account;
    std::string path = config_path();
    read_config(path.c_str(), &account);
    run_fetchmail(ui, account);
}

void on_fetch_password_ok(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    ui->fetch_password->hide();
    MailConfig account;
    std::string path = config_path();
    read_config(path.c_str(), &account);
    account.put(CFG_PASSWORD, input_text(ui->fetch_password_input));
    // The typed password lives no longer than this retrieval.
    ui->fetch_password_input->value("");
    run_fetchmail(ui, account);
}

void on_fetch_password_cancel(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    ui->fetch_password_input->value("");
    ui->fetch_password->hide();
}

void on_receiving_ok(Fl_Widget *, void *data) {
    MailUI *ui = app_of(data);
    ui->receiving->hide();
    Fl::flush();
    if (current_is(ui, "Inbox")) load_list(ui, "Inbox");
    Fl::flush();
}
