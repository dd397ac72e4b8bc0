// windows.cpp - the builders of the mail client's windows: layout and
// wiring only.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>
#include <orglib/fl_fit.h>
#include <orglib/fl_taps.h>

#include "mailui.h"

// Like the other small helpers here, it names no parent: FLTK adds a new widget to the group
// constructed last and not yet ended, so it must be called between a window's constructor and its
// end(). The label is kept as a pointer, so it must be a literal or live as long as the box.
static Fl_Box *title_box(int x, int y, int w, int h, const char *label) {
    Fl_Box *b = new Fl_Box(x, y, w, h, label);
    b->labelsize(10);
    return b;
}

// A button whose callback gets ui as its data.
static Fl_Button *button(int x, int y, int w, int h, const char *label, Fl_Callback *cb,
                         MailUI *ui) {
    Fl_Button *b = new Fl_Button(x, y, w, h, label);
    b->labelsize(9);
    fit_label(b);
    b->callback(cb, ui);
    return b;
}

// Every window but the main one: modal, without the window manager's frame.
static Fl_Window *dialog(int w, int h, const char *title, MailUI *ui) {
    // The constructor makes this window the current group, so what the caller builds next lands in
    // it. Each caller must finish with end().
    Fl_Window *win = new Fl_Window(w, h, title);
    win->user_data(ui);
    win->set_modal();
    win->clear_border();
    return win;
}

// The folder submenu's title shows the listed folder; the menu is this
// array itself (Fl_Menu_::menu does not copy it), so the title can change.
static Fl_Menu_Item main_menu_items[] = {
    {"Options", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 9, 0},
    {"Mailserver Settings", 0, on_mailserver_settings, nullptr, 0, 0, 0, 9, 0},
    {"Net Tool", 0, on_net_tool, nullptr, 0, 0, 0, 9, 0},
    {"Empty Trash", 0, on_empty_trash, nullptr, 0, 0, 0, 9, 0},
    {"Exit", 0, on_exit, nullptr, 0, 0, 0, 9, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"Inbox", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 9, 0},
    {"Inbox", 0, select_folder, (void *)"Inbox", 0, 0, 0, 9, 0},
    {"Outbox", 0, select_folder, (void *)"Outbox", 0, 0, 0, 9, 0},
    {"Sent", 0, select_folder, (void *)"Sent", 0, 0, 0, 9, 0},
    {"Trash", 0, select_folder, (void *)"Trash", 0, 0, 0, 9, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};
// The index of the folder submenu's title in main_menu_items: "Options" is 0, its four entries are
// 1 to 4, the terminator is 5. An entry added or removed before the submenu moves this number.
enum { FOLDER_SUBMENU = 6 };

// The item stores the pointer and not the text, so name must stay valid as long as it is the
// title. It works before the main window exists, since the array is static.
void set_folder_title(const char *name) {
    main_menu_items[FOLDER_SUBMENU].label(name);
}

Fl_Window *make_main_window(MailUI *ui) {
    install_tap_filter(); // for every window of the program
    Fl_Window *win = new Fl_Window(161, 240, "quillo");
    win->user_data(ui);
    ui->main_window = win;
    ui->main_menu = new Fl_Menu_Bar(0, 0, 100, 15);
    ui->main_menu->textsize(9);
    // The Options items act on ui; the folder items carry their names.
    for (int i = 1; i < FOLDER_SUBMENU - 1; i++) main_menu_items[i].user_data(ui);
    ui->main_menu->menu(main_menu_items);
    title_box(104, 0, 55, 15, "quillo V1.0");
    ui->list = new Fl_Select_Browser(0, 15, 160, 205);
    ui->list->textsize(8);
    ui->list->labelsize(8);
    ui->list->callback(show_message, ui);
    button(1, 222, 34, 15, "New", on_new, ui);
    button(39, 222, 41, 15, "Retrieve", on_retrieve, ui);
    button(85, 222, 55, 15, "Send Outbox", on_send_outbox, ui);
    win->resizable(ui->list);
    win->end();
    return win;
}

Fl_Window *make_reader_window(MailUI *ui) {
    Fl_Window *win = dialog(162, 238, "Mail Reader", ui);
    ui->reader = win;
    title_box(0, 0, 160, 15, "Reading Message");
    ui->reader_list = new Fl_Browser(1, 15, 160, 200);
    ui->reader_list->textsize(8);
    button(10, 218, 35, 15, "Done", on_reader_done, ui);
    ui->reader_delete = button(107, 218, 40, 15, "Delete", on_delete_message, ui);
    Fl_Button *reply = button(57, 218, 35, 15, "Reply", on_reply, ui);
    reply->hide();
    reply->deactivate();
    win->resizable(ui->reader_list);
    win->end();
    return win;
}

// The four commands share one callback and differ in the word passed as its data. The menu bar
// uses this array in place, so it must be static. The first null entry ends the submenu, the
// second the menu.
static Fl_Menu_Item edit_menu_items[] = {
    {"Edit", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 11, 0},
    {"copy", 0, on_edit, (void *)"copy", 0, 0, 0, 9, 0},
    {"cut", 0, on_edit, (void *)"cut", 0, 0, 0, 9, 0},
    {"paste", 0, on_edit, (void *)"paste", 0, 0, 0, 9, 0},
    {"undo", 0, on_edit, (void *)"undo", 0, 0, 0, 9, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// The label, left of the input, would lose its first letters at the
// window's edge when too wide: it is made smaller until it fits.
static Fl_Input *small_input(int x, int y, int w, int h, const char *label) {
    Fl_Input *in = new Fl_Input(x, y, w, h, label);
    in->labelsize(9);
    in->textsize(9);
    fit_label(in);
    return in;
}

Fl_Window *make_compose_window(MailUI *ui) {
    Fl_Window *win = dialog(162, 238, "Mail Reader", ui);
    ui->composer = win;
    Fl_Menu_Bar *bar = new Fl_Menu_Bar(0, 0, 35, 15);
    bar->menu(edit_menu_items);
    title_box(35, 0, 130, 15, "Compose Message");
    ui->to_input = small_input(35, 20, 119, 15, "To:");
    ui->to_input->callback(check_to_address);
    ui->cc_input = small_input(35, 38, 119, 15, "CC:");
    ui->cc_input->callback(check_cc_address);
    ui->subject_input = small_input(35, 56, 119, 15, "Subject:");
    ui->body_input = new Fl_Multiline_Input(1, 75, 159, 138);
    ui->body_input->textsize(8);
    button(6, 217, 35, 15, "Send", on_send, ui);
    button(47, 217, 50, 15, "Send Later", on_send_later, ui);
    button(102, 217, 37, 15, "Cancel", on_compose_cancel, ui);
    win->resizable(ui->body_input);
    win->end();
    return win;
}

static Fl_Box *label_box(int x, int y, int w, int h, const char *label) {
    Fl_Box *b = new Fl_Box(x, y, w, h, label);
    b->labelsize(9);
    b->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    fit_label(b);
    return b;
}

static Fl_Check_Button *check(int x, int y, int w, int h, const char *label, bool radio) {
    Fl_Check_Button *b = new Fl_Check_Button(x, y, w, h, label);
    b->labelsize(9);
    if (radio) b->type(FL_RADIO_BUTTON);
    fit_label(b);
    return b;
}

// The settings password window and the retrieval password window share
// their layout.
static Fl_Window *password_window(MailUI *ui, Fl_Secret_Input **input, Fl_Callback *ok,
                                  Fl_Callback *cancel) {
    Fl_Window *win = dialog(155, 100, "Password", ui);
    title_box(0, 0, 155, 15, "Password");
    *input = new Fl_Secret_Input(30, 41, 100, 15, "Enter Password:");
    (*input)->labelsize(9);
    (*input)->textsize(9);
    (*input)->align(FL_ALIGN_TOP_LEFT);
    button(8, 70, 45, 15, "OK", ok, ui);
    button(65, 70, 45, 15, "Cancel", cancel, ui);
    win->end();
    return win;
}

Fl_Window *make_settings_dialog(MailUI *ui) {
    Fl_Window *win = dialog(155, 179, "setup", ui);
    ui->settings_dialog = win;
    title_box(0, 0, 155, 15, "Mail Server Settings");
    ui->name_input = small_input(48, 20, 100, 15, "Name:");
    ui->email_input = small_input(48, 37, 100, 15, "Email:");
    ui->email_input->callback(check_email_address);
    label_box(-2, 54, 55, 15, "Server Type:");
    ui->type_group = new Fl_Group(48, 51, 100, 20);
    ui->pop3_button = check(54, 55, 35, 11, "POP3", true);
    ui->imap_button = check(94, 55, 40, 11, "IMAP", true);
    ui->type_group->end();
    label_box(16, 68, 37, 15, "Option:");
    ui->delete_button = check(54, 70, 91, 11, "delete msgs from server", false);
    ui->server_input = small_input(48, 85, 100, 15, "Server:");
    ui->user_input = small_input(48, 102, 100, 15, "User:");
    ui->smtp_input = small_input(48, 119, 100, 15, "SMTP:");
    label_box(6, 136, 44, 15, "Password:");
    ui->password_button = button(48, 136, 100, 15, "-prompt-", on_password_button, ui);
    button(8, 159, 45, 15, "OK", on_settings_ok, ui);
    button(61, 159, 45, 15, "Cancel", on_settings_cancel, ui);
    win->end();
    ui->settings_password = password_window(ui, &ui->settings_password_input,
                                            on_settings_password_ok, on_settings_password_cancel);
    return win;
}

// Unlike the settings password window, which is made along with its dialog, this one is built on
// its own.
Fl_Window *make_fetch_password_window(MailUI *ui) {
    ui->fetch_password = password_window(ui, &ui->fetch_password_input, on_fetch_password_ok,
                                         on_fetch_password_cancel);
    return ui->fetch_password;
}

Fl_Window *make_receiving_window(MailUI *ui) {
    Fl_Window *win = dialog(155, 100, "Password", ui);
    ui->receiving = win;
    title_box(0, 0, 155, 15, "Receiving Messages");
    ui->receiving_text = new Fl_Multiline_Output(15, 23, 130, 47);
    ui->receiving_text->textsize(10);
    ui->receiving_ok = button(55, 75, 45, 15, "OK", on_receiving_ok, ui);
    ui->receiving_ok->hide();
    win->end();
    return win;
}

// An empty window with a normal frame, not modal. No MailUI field is set, so the caller must keep
// the returned pointer. The next two builders do the same.
Fl_Window *make_compose_frame(MailUI *ui) {
    Fl_Window *win = new Fl_Window(175, 240, "compose");
    win->user_data(ui);
    win->end();
    return win;
}

Fl_Window *make_read_frame(MailUI *ui) {
    Fl_Window *win = new Fl_Window(175, 240, "read");
    win->user_data(ui);
    win->end();
    return win;
}

Fl_Window *make_quillo_frame(MailUI *ui) {
    Fl_Window *win = new Fl_Window(159, 100, "quillo");
    win->user_data(ui);
    win->end();
    return win;
}
