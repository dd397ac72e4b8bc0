// todo_app.cpp - the main window.
#include "todo_app.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <harbel/about.h>
#include <harbel/beam.h>
#include <harbel/pager.h>
#include <orglib/device.h>
#include <orglib/fl_fit.h>
#include <orglib/fl_text.h>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/window.h>

#include <cerrno>
#include <cstring>

#include "categories.h"
#include "categories_dialog.h"
#include "edit_dialog.h"
#include "settings.h"
#include "store.h"
#include "task_browser.h"
#include "todo_ui.h"
#include "vtodo.h"

// The menu's sort items stand in the order of the sort values.
static_assert(MENU_SORT_SUMMARY - MENU_SORT_INPUT == SORT_SUMMARY, "sort items in TodoSort order");

static TodoApp *app_of(void *data) {
    return static_cast<TodoApp *>(data);
}

static void cb_changed(Fl_Widget *, void *data) {
    app_of(data)->refresh("");
}
static void cb_done(Fl_Widget *, void *data) {
    app_of(data)->window->hide();
}
static void cb_new(Fl_Widget *, void *data) {
    open_edit_dialog(0, app_of(data)->new_item_category());
}
static void cb_menu(Fl_Widget *w, void *data) {
    app_of(data)->menu_pick(static_cast<Fl_Menu_Button *>(w)->value());
}
static void cb_purge(Fl_Widget *, void *data) {
    app_of(data)->purge();
}
static void cb_about(Fl_Widget *, void *) {
    char version[32];
    snprintf(version, sizeof version, "%d.%d", 1, 4);
    about_box(_("To Do"), version);
}
static void cb_category(Fl_Widget *w, void *data) {
    TodoApp *app = app_of(data);
    app->choose_category(app->selector->value());
}
static void cb_edit_categories(Fl_Widget *, void *) {
    // The pick made "Edit Categories" the current entry: the label still
    // names the category listed, which New and purge act on, and the next
    // refresh chooses "All".
    open_categories_dialog();
}

TodoApp::TodoApp() {
    window = new Zivu_Window(_("To-Do List"));
    window->client_area()->color(FL_WHITE);
    window->resizable(window);
    add_change_listener(cb_changed, window, this);

    Fl_Group *area = window->client_area();
    list = new Task_Browser(0, 0, area->w(), area->h());
    area->resizable(list);
    list->textsize(10);
    list->callback(cb_cell, this);
    area->end();

    build_bar();
    refresh("");
    beam_set_default_name("unknown.tdf");
    beam_register_owned(cb_beam, this, nullptr);
    window->show();
}

// The listener and the beam handler hold a pointer to this object, so both are withdrawn before it
// goes. Deleting the window also deletes the widgets inside it, the list and the selector among
// them.
TodoApp::~TodoApp() {
    remove_change_listener(cb_changed, window, this);
    beam_unregister(cb_beam, this);
    delete window;
}

void TodoApp::build_bar() {
    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button(_("Done"), cb_done, this);
    zivu_bar_button(_("New"), cb_new, this);
    menu_button = zivu_bar_menu(_("Menu"));

    SettingsMap s;
    todo_settings_load(s); // the defaults when it cannot be loaded
    // any value but the five is shown as "Input order"
    int sort = todo_sort_of(settings_get(s, "sort"));
    int sort_pos = MENU_SORT_INPUT + (sort < 0 ? SORT_INPUT : sort);
    auto on = [&](const char *key) { return settings_get(s, key) == "1" ? FL_MENU_VALUE : 0; };
    // The translated labels are static texts of the catalogue; the array
    // is copied by the menu button.
    Fl_Menu_Item items[] = {
        {_("About"), 0, cb_about, 0, FL_MENU_DIVIDER},
        {_("Sort"), 0, 0, 0, FL_SUBMENU},
        {_("Input order"), 0, cb_menu, this, FL_MENU_RADIO},
        {_("Priority"), 0, cb_menu, this, FL_MENU_RADIO},
        {_("Due Date"), 0, cb_menu, this, FL_MENU_RADIO},
        {_("Completed Date"), 0, cb_menu, this, FL_MENU_RADIO},
        {_("Summary"), 0, cb_menu, this, FL_MENU_RADIO},
        {0},
        {_("Show"), 0, 0, 0, FL_SUBMENU},
        {_("Completed"), 0, cb_menu, this, FL_MENU_TOGGLE | on("show_completed")},
        {_("Only Due"), 0, cb_menu, this, FL_MENU_TOGGLE | on("show_only_due")},
        {_("Date"), 0, cb_menu, this, FL_MENU_TOGGLE | on("show_date")},
        {_("Priority"), 0, cb_menu, this, FL_MENU_TOGGLE | on("show_priority")},
        {_("Category"), 0, cb_menu, this, FL_MENU_TOGGLE | on("show_category")},
        {0},
        {_("List wrap"), 0, cb_menu, this, FL_MENU_TOGGLE | FL_MENU_DIVIDER | on("list_wrap")},
        {_("Purge completed"), 0, cb_purge, this, 0},
        {0},
    };
    items[sort_pos].flags |= FL_MENU_VALUE;
    for (Fl_Menu_Item &it : items) it.labelsize(10);
    menu_button->copy(items);
    // the entry passes the untranslated action, whatever its translation
    beam_menu_add_action(menu_button, _("Beam Category"), "Category");

    selector = zivu_bar_menu(0);
    selector->size(zivu_bar_room(3), DEVICE_BUTTON_BAR_H);
    selector->callback(cb_category, this);
    attach_pager(new pager(0, 0), list);
    zivu_bar_end(window, bar);
}

int TodoApp::current_id() const {
    int v = selector->value();
    if (v < 0 || v >= (int)selector_ids.size() || selector_ids[v] < 0) return ALL_CATEGORIES;
    return selector_ids[v];
}

uint8_t TodoApp::new_item_category() const {
    int id = shown_id();
    return id == ALL_CATEGORIES ? 0 : (uint8_t)id;
}

void TodoApp::refresh(const char *key) {
    int id = current_id();
    selector->clear();
    selector_ids.clear();
    selector->add(menu_label_escape(std::string(_("All"))).c_str(), 0, cb_category, this);
    selector_ids.push_back(ALL_CATEGORIES);
    for (const CategoryEntry &e : list_categories()) {
        selector->add(menu_label_escape(latin1_to_utf8(e.name)).c_str(), 0, cb_category, this);
        selector_ids.push_back(e.id);
    }
    selector->add(menu_label_escape(std::string(_("Others"))).c_str(), 0, cb_category, this,
                  FL_MENU_DIVIDER);
    selector_ids.push_back(0);
    selector->add(menu_label_escape(std::string(_("Edit Categories"))).c_str(), 0,
                  cb_edit_categories, this);
    selector_ids.push_back(-1);
    int cur = 0;
    for (size_t i = 0; i < selector_ids.size(); i++)
        if (selector_ids[i] == id) {
            cur = (int)i;
            break;
        }
    selector->value(cur);
    shown_id_ = selector_ids[cur];
    selector->copy_label(selector->menu()[cur].label());
    fit_label(selector, 10);
    selector->redraw();
    load_list(key);
}

void TodoApp::show() {
    window->show();
}

void TodoApp::load_list(const char *key) {
    list->load(current_id(), key);
    list->redraw();
}

void TodoApp::choose_category(int entry) {
    if (entry < 0 || entry >= (int)selector_ids.size()) return;
    selector->value(entry);
    selector->copy_label(selector->menu()[entry].label());
    fit_label(selector, 10);
    selector->redraw();
    refresh("");
}

void TodoApp::menu_pick(int pos) {
    SettingsMap s;
    todo_settings_load(s);
    static const char *shows[] = {"show_completed", "show_only_due", "show_date", "show_priority",
                                  "show_category"};
    const Fl_Menu_Item *items = menu_button->menu();
    auto state = [&](int p) { return items[p].value() ? "1" : "0"; };
    if (pos >= MENU_SORT_INPUT && pos <= MENU_SORT_SUMMARY)
        s["sort"] = TODO_SORT_NAMES[pos - MENU_SORT_INPUT];
    else if (pos >= MENU_SHOW_COMPLETED && pos <= MENU_SHOW_CATEGORY)
        s[shows[pos - MENU_SHOW_COMPLETED]] = state(pos);
    else if (pos == MENU_LIST_WRAP)
        s["list_wrap"] = state(pos);
    if (settings_save(todo_settings_path(), s) != 0)
        show_message(todo_settings_path() + ": " + strerror(errno));
    refresh("");
}

bool TodoApp::purge() {
    std::string text = fill_text(
        "Completed items of \"%s\" category will be deleted.\nWould you like to continue?",
        menu_label_unescape(selector->label() ? selector->label() : ""));
    if (!ask_yes(text)) return false;
    purge_completed((uint8_t)shown_id());
    return true;
}

void TodoApp::cb_beam(Fl_Widget *, const char *action, FILE *out, void *data) {
    if (!action || !out || strcmp(action, "Category") != 0) return;
    TodoApp *app = app_of(data);
    for (const Task_Row &r : app->list->task_rows()) write_vtodo(r.key, out);
}
