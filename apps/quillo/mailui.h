// mailui.h - the mail client's one user-interface object and its windows.
// The builders (windows.cpp) only lay out widgets; what a button does to
// the folders happens in the core (folders, smtp, receive), which the
// callbacks (mailui.cpp) call.
#pragma once

#include <string>

#include "config.h"
#include "folders.h"

class Fl_Browser;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Input;
class Fl_Menu_Bar;
class Fl_Multiline_Input;
class Fl_Multiline_Output;
class Fl_Secret_Input;
class Fl_Select_Browser;
class Fl_Widget;
class Fl_Window;

struct MailUI {
    Fl_Window *main_window = nullptr;
    Fl_Menu_Bar *main_menu = nullptr;
    Fl_Select_Browser *list = nullptr;

    Fl_Window *settings_dialog = nullptr;
    Fl_Input *name_input = nullptr, *email_input = nullptr, *server_input = nullptr;
    Fl_Input *user_input = nullptr, *smtp_input = nullptr;
    Fl_Button *password_button = nullptr;
    Fl_Group *type_group = nullptr;
    Fl_Check_Button *pop3_button = nullptr, *imap_button = nullptr, *delete_button = nullptr;
    Fl_Window *settings_password = nullptr;
    Fl_Secret_Input *settings_password_input = nullptr;

    Fl_Window *fetch_password = nullptr;
    Fl_Secret_Input *fetch_password_input = nullptr;
    Fl_Window *receiving = nullptr;
    Fl_Button *receiving_ok = nullptr;
    Fl_Multiline_Output *receiving_text = nullptr;

    Fl_Window *reader = nullptr;
    Fl_Browser *reader_list = nullptr;
    Fl_Button *reader_delete = nullptr;

    Fl_Window *composer = nullptr;
    Fl_Input *to_input = nullptr, *cc_input = nullptr, *subject_input = nullptr;
    Fl_Multiline_Input *body_input = nullptr;

    FolderList folder;       // the listed folder, its offsets
    long selected_start = 0; // the message in the reader
    long selected_end = 0;   // 0: to the end of the folder
    MailConfig config;
};

extern MailUI mail_ui;

// Builders: each creates its window with the widgets in order, stores in
// ui what the callbacks need and returns the window (user data: ui).
Fl_Window *make_main_window(MailUI *ui);
Fl_Window *make_reader_window(MailUI *ui);
Fl_Window *make_compose_window(MailUI *ui);
Fl_Window *make_settings_dialog(MailUI *ui); // with the settings password window
Fl_Window *make_fetch_password_window(MailUI *ui);
Fl_Window *make_receiving_window(MailUI *ui);
// Empty windows kept for layouts never used.
Fl_Window *make_compose_frame(MailUI *ui);
Fl_Window *make_read_frame(MailUI *ui);
Fl_Window *make_quillo_frame(MailUI *ui);

// The folder submenu's title becomes name (a text that lives).
void set_folder_title(const char *name);

// Lists folder name in the main window.
void load_list(MailUI *ui, const char *name);

// Shows text in an alert (never as a format); it also goes to standard
// error, where a log or a test can read what the user was told.
void show_alert(const std::string &text);

// Callbacks. Their data is the MailUI (the builders give it to every
// widget), except select_folder's and on_edit's, which carry the folder's
// name or the edit action and reach the MailUI through the menu's window.
void show_message(Fl_Widget *, void *);
void on_new(Fl_Widget *, void *);
void on_retrieve(Fl_Widget *, void *);
void on_send_outbox(Fl_Widget *, void *);
void on_mailserver_settings(Fl_Widget *, void *);
void on_net_tool(Fl_Widget *, void *);
void on_empty_trash(Fl_Widget *, void *);
void on_exit(Fl_Widget *, void *);
void select_folder(Fl_Widget *, void *name);
void on_reader_done(Fl_Widget *, void *);
void on_delete_message(Fl_Widget *, void *);
void on_reply(Fl_Widget *, void *);
void on_send(Fl_Widget *, void *);
void on_send_later(Fl_Widget *, void *);
void on_compose_cancel(Fl_Widget *, void *);
void check_to_address(Fl_Widget *, void *);
void check_cc_address(Fl_Widget *, void *);
void check_email_address(Fl_Widget *, void *);
void on_edit(Fl_Widget *, void *action);
void on_password_button(Fl_Widget *, void *);
void on_settings_password_ok(Fl_Widget *, void *);
void on_settings_password_cancel(Fl_Widget *, void *);
void on_settings_ok(Fl_Widget *, void *);
void on_settings_cancel(Fl_Widget *, void *);
void on_fetch_password_ok(Fl_Widget *, void *);
void on_fetch_password_cancel(Fl_Widget *, void *);
void on_receiving_ok(Fl_Widget *, void *);
