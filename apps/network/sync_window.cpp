// sync_window.cpp - the sync window: its builder, the selectors, the log
// view and the about box.
#include "app.h"
#include "done_bar.h"
#include "link.h"
#include "module_dialog.h"
#include "profiles.h"
#include "progress_widget.h"

#include <harbel/about.h>
#include <harbel/list_browser.h>
#include <harbel/paged_group.h>
#include <harbel/pager.h>
#include <orglib/fl_dialog.h>
#include <orglib/fl_fit.h>
#include <orglib/fl_text.h>
#include <orglib/msg.h>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/window.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Output.H>

#include <cstdio>
#include <unistd.h>

// Builds the sync window and keeps its display in step with the program's state. The constructor
// lays out the outputs and the two selectors on one page, then attaches a bar whose buttons lead
// to sync_pressed, the log view and the about box. refresh_selectors fills the profile menu and
// shows the saved choices; action_chosen and profile_chosen write new choices back to disk. Menu
// positions carry meaning throughout: an action's index is the number saved for it, and a
// profile's index is its place in profiles.
NetworkApp *network_app;

// An entry's position is the number save_action stores and send_action adds to CMD_ACTION, so a
// new order would change what saved settings mean. N_ only marks the texts; the constructor
// translates them when it fills the menu.
static const char *const action_items[4] = {N_("PDA <-> Desktop"), N_("PDA -> Desktop"),
                                            N_("Desktop -> PDA"), N_("Custom")};

Progress_Widget::Progress_Widget(int x, int y, int w, int h, const char *label)
    : Fl_Slider(x, y, w, h, label) {
    type(FL_HOR_FILL_SLIDER);
    range(0, 1);
}

int Progress_Widget::handle(int) {
    return Fl::event_inside(this) ? 1 : 0;
}

static void action_chosen(Fl_Widget *, void *);
static void profile_chosen(Fl_Widget *, void *);
static void show_log(Fl_Widget *, void *);
static void show_about(Fl_Widget *, void *);
static void done_pressed(Fl_Widget *, void *app) {
    ((NetworkApp *)app)->window->hide();
}

NetworkApp::NetworkApp() {
    window = new Zivu_Window("Pelquin DuVire");
    Fl_Group *area = window->client_area();
    area->color(FL_WHITE);
    window->resizable(window);
    const int W = area->w(), H = area->h();
    pages = new Fl_Paged_Group(0, 0, W, H);
    pages->color(FL_WHITE);
    area->resizable(pages);

    zivu_label(5, 10, 35, 20, _("Status:"));
    status = new Fl_Output(40, 10, W - 45, 20);
    status->box(FL_FLAT_BOX);
    status->labelsize(10);
    status->textsize(10);
    status->value("Idle");
    message = new Fl_Multiline_Output(10, 30, W - 20, 70);
    message->box(FL_FLAT_BOX);
    message->textsize(10);
    progress = new Progress_Widget(10, 100, W - 20, 15);
    progress->box(FL_FLAT_BOX);
    progress->color(FL_BLUE);
    progress->value(0);
    zivu_label(10, 120, 40, 20, _("Action:"));
    action = new Fl_Menu_Button(50, 120, W - 60, 20);
    action->labelsize(10);
    action->textsize(10);
    action->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    for (const char *item : action_items)
        action->add(menu_label_escape(_(item)).c_str(), 0, action_chosen, this);
    zivu_label(10, 140, 40, 10, _("Via:"));
    via = new Fl_Menu_Button(10, 150, W - 20, 30);
    via->labelsize(10);
    via->textsize(10);
    via->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    via->callback(profile_chosen, this);
    via->set_output();
    pages->end();
    area->end();

    clear_lock_path();

    Zivu_Bar *bar = zivu_bar_begin();
    done = zivu_bar_button(_("Done"), done_pressed, this);
    sync = zivu_bar_button(_("Sync"), sync_pressed, this);
    zivu_bar_button(_("Log"), show_log, this);
    menu = zivu_bar_menu(_("Menu"), 55);
    menu->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    menu->add("About", 0, show_about, this);
    pager *pg = new pager(0, 0);
    pg->attach_pager(pages);
    zivu_bar_end(window, bar);
}

// Debug lines on standard output: what the status and message outputs,
// the Sync button and the progress bar show, one line each.
static void trace(const char *what, const std::string &text) {
    std::string t;
    // A line feed is written as a backslash and an n, so a message of several lines still takes
    // one line of output.
    for (char c : text) t += c == '\n' ? std::string("\\n") : std::string(1, c);
    printf("%s: %s\n", what, t.c_str());
    // Output to a pipe is buffered in blocks; the flush lets a reader see each line as it happens.
    fflush(stdout);
}

void NetworkApp::show_status(const char *text) {
    trace("status", text);
    status->value(text);
    status->redraw();
}

void NetworkApp::show_message(const std::string &text) {
    trace("message", text);
    // Partner and file texts are 8-bit; the toolkit draws UTF-8.
    message->value(latin1_to_utf8(text).c_str());
    message->redraw();
}

void NetworkApp::set_sync_label(bool cancel) {
    trace("button", cancel ? "Cancel" : "Sync");
    sync->label(cancel ? _("Cancel") : _("Sync"));
    fit_label(sync, 10);
    sync->redraw();
}

void NetworkApp::set_progress(double v) {
    char t[16];
    snprintf(t, sizeof t, "%.1f", v);
    trace("progress", t);
    progress->value(v);
    progress->redraw();
}

static void set_selector_label(Fl_Menu_Button *m, int item) {
    const char *t = item >= 0 && item < m->size() ? m->text(item) : nullptr;
    m->copy_label(t ? menu_label_unescape(t).c_str() : nullptr);
    fit_label(m, 10);
    m->redraw();
}

void NetworkApp::refresh_selectors() {
    via->clear();
    // An unreadable folder and an empty one look the same to the user: no entries, no choice and a
    // menu that cannot be opened.
    if (list_profiles(profiles, chosen_profile) != 0 || profiles.empty()) {
        profiles.clear();
        chosen_profile = -1;
        via->copy_label(_("No profile"));
        via->set_output();
    } else {
        // Entries are added in the order of profiles, so a menu index can be used directly as an
        // index into that list.
        for (const std::string &name : profiles)
            via->add(menu_label_escape(latin1_to_utf8(name)).c_str());
        via->clear_output();
        if (chosen_profile >= 0) via->value(chosen_profile);
        set_selector_label(via, chosen_profile);
    }
    via->redraw();
    int n = saved_action();
    // Setting the value does not run action_chosen, so showing a saved 3 neither writes the file
    // again nor opens the module dialog.
    action->value(n);
    set_selector_label(action, n);
}

static void action_chosen(Fl_Widget *, void *data) {
    NetworkApp *app = (NetworkApp *)data;
    int n = app->action->value();
    set_selector_label(app->action, n);
    if (save_action(n) != 0) msg_perror("%s", vlb_path(".vlb_info").c_str());
    if (n != 3) return;
    Module_Dialog *d = new Module_Dialog();
    if (d->load_module_list() != 0) {
        dialog_alert("No information available.\nIs DuVire enabled on the sync partner?");
        delete d;
        app->action->value(0);
        set_selector_label(app->action, 0);
    }
}

static void profile_chosen(Fl_Widget *, void *data) {
    NetworkApp *app = (NetworkApp *)data;
    int n = app->via->value();
    // Guards the index before it reaches profiles: -1 means that no item was chosen.
    if (n < 0 || n >= (int)app->profiles.size()) return;
    app->chosen_profile = n;
    set_selector_label(app->via, n);
    choose_profile(app->profiles, (size_t)n);
}

static void log_done(Fl_Widget *w, void *) {
    Fl_Window *win = w->window();
    win->hide();
    // The button whose callback is running belongs to this window, so deletion is left to the
    // event loop; deleting it here would free the button while it is still in use.
    Fl::delete_widget(win);
}

static void show_log(Fl_Widget *, void *) {
    std::string path = vlb_path(".vlb_log");
    if (access(path.c_str(), F_OK) != 0) {
        dialog_alert("Log is empty.");
        return;
    }
    Zivu_Window *win = new Zivu_Window(_("Log View"));
    Fl_Group *area = win->client_area();
    area->color(FL_WHITE);
    win->resizable(win);
    Fl_List_Browser *list = new Fl_List_Browser(0, 0, area->w(), area->h());
    list->box(FL_FLAT_BOX);
    list->textsize(10);
    area->resizable(list);
    area->end();
    build_done_bar(win, list, log_done, nullptr);
    // The partner writes the log: each line is shown as it is, never read
    // as format codes.
    FILE *f = fopen(path.c_str(), "r");
    if (f) {
        char *line = nullptr;
        size_t cap = 0;
        ssize_t n;
        while ((n = getline(&line, &cap, f)) >= 0) {
            if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
            list->add(browser_line(line).c_str());
        }
        free(line);
        fclose(f);
    }
    win->show();
}

static void show_about(Fl_Widget *, void *) {
    char version[16];
    snprintf(version, sizeof version, "%d.%d", 0, 23);
    about_box("Pelquin DuVire", version);
}
