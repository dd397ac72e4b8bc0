// cell_actions.cpp - what a tap on a cell of the to-do list does.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>
#include <orglib/i18n.h>
#include <zivu/window.h>

#include <ctime>
#include <string>
#include <vector>

#include "date_picker.h"
#include "edit_dialog.h"
#include "store.h"
#include "task_browser.h"
#include "todo_app.h"
#include "todo_dates.h"

static Fl_Menu_Item menu_entry(const char *label, int value) {
    Fl_Menu_Item it = {label,        0,  0,       (void *)(intptr_t)value, 0, FL_NORMAL_LABEL,
                       FL_HELVETICA, 10, FL_BLACK};
    return it;
}

static Fl_Menu_Item menu_end() {
    Fl_Menu_Item it = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    return it;
}

void cb_cell(Fl_Widget *w, void *data) {
    TodoApp *app = static_cast<TodoApp *>(data);
    Task_Browser *list = app->list;
    int row = list->selected_row();
    if (row == 0) return;
    int column = list->column_at(Fl::event_x());
    switch (column) {
    case COL_MARK: {
        TodoItem item = read_item(list->row_key(row));
        // Completion is stored as a time, with 0 for open: a tap on an open item stamps it with
        // the current time, and a second tap clears it.
        item.completed = item.completed ? 0 : time(nullptr);
        save_item(item.key, item);
        break;
    }
    case COL_PRIORITY: priority_popup(app, row, column); break;
    case COL_SUMMARY: open_edit_dialog(list->row_key(row), 0); break;
    case COL_DATE: date_popup(app, row, column); break;
    case COL_CATEGORY: category_popup(app, row, column); break;
    default: break;
    }
}

void priority_popup(TodoApp *app, int row, int column) {
    int x, y, w, h;
    if (app->list->cell_rect(row, column, x, y, w, h) != 0) return;
    TodoItem item = read_item(app->list->row_key(row));
    static const char *numbers[] = {"1", "2", "3", "4", "5"};
    std::vector<Fl_Menu_Item> menu;
    // The entry's value is the priority itself, so picking the third one, "3", stores 3.
    for (int i = 0; i < 5; i++) menu.push_back(menu_entry(numbers[i], i + 1));
    menu.push_back(menu_end());
    const Fl_Menu_Item *pick = menu[0].popup(x, y + 12);
    if (!pick) return;
    item.priority = (int)(intptr_t)pick->user_data();
    save_item(item.key, item);
}

void date_popup(TodoApp *app, int row, int column) {
    int x, y, w, h;
    if (app->list->cell_rect(row, column, x, y, w, h) != 0) return;
    int32_t key = app->list->row_key(row);
    TodoItem item = read_item(key);
    // Decided once, before the menu: it picks the fourth label and also which of the two dates is
    // changed, so the result matches what the menu offered even if the item changes meanwhile.
    bool completed = item.completed != 0;
    Fl_Menu_Item menu[] = {
        menu_entry(_("Today"), 0),
        menu_entry(_("Tomorrow"), 1),
        menu_entry(_("This week"), 2),
        menu_entry(completed ? _("Not completed") : _("No day"), 3),
        menu_entry(_("Select date"), 4),
        menu_end(),
    };
    const Fl_Menu_Item *pick = menu[0].popup(x - 10, y + 12);
    if (!pick) return;
    int which = (int)(intptr_t)pick->user_data();
    // A reference into item, so that assigning to it below changes the record that save_item
    // writes.
    time_t &date = completed ? item.completed : item.due;
    if (which == 4) {
        int yy, mm, dd;
        // The stored date seeds the picker, which hands its answer back in the same three
        // variables; a cancelled picker leaves the item unsaved.
        date_ymd(date, time(nullptr), yy, mm, dd);
        if (!pick_date(yy, mm, dd)) return;
        // the picker ran the loop: read the item again, it may have changed
        item = read_item(key);
        time_t &again = completed ? item.completed : item.due;
        again = day_end(yy, mm, dd);
    } else {
        date = date_popup_value(which, completed, time(nullptr));
    }
    save_item(key, item);
}

void category_popup(TodoApp *app, int row, int column) {
    int x, y, w, h;
    if (app->list->cell_rect(row, column, x, y, w, h) != 0) return;
    // selector entries between "All" and "Edit Categories"
    // key and ids are taken now: the pop-up runs the loop, which may reload
    int32_t key = app->list->row_key(row);
    std::vector<int32_t> ids = app->selector_ids;
    const Fl_Menu_Item *sel = app->selector->menu();
    // Leaves out the first entry, "All", and the last, "Edit Categories". With 5 selector entries
    // n is 3 and the menu takes entries 1 to 3.
    int n = (int)ids.size() - 2;
    if (n < 1) return;
    std::vector<Fl_Menu_Item> menu;
    // fl_measure uses the current font, so it has to be the one menu_entry gives the labels, or
    // the width would not fit the menu.
    fl_font(FL_HELVETICA, 10);
    int widest = 0;
    for (int i = 0; i < n; i++) {
        const char *label = sel[i + 1].label();
        menu.push_back(menu_entry(label, i + 1));
        int tw = 0, th = 0;
        fl_measure(label, tw, th, 0);
        if (tw > widest) widest = tw;
    }
    menu.push_back(menu_end());
    // Sets the menu near the right edge: in an area 160 wide, with a widest label of 60, it starts
    // at 90. Labels too wide for the area start at 0.
    int px = app->window->client_area()->w() - widest - 10;
    if (px < 0) px = 0;
    const Fl_Menu_Item *pick = menu[0].popup(px, y + 12);
    if (!pick) return;
    // This is a position in the selector and not a category id; the copied ids translate it, so a
    // reload during the pop-up can't change its meaning.
    int entry = (int)(intptr_t)pick->user_data();
    if (entry < 1 || entry >= (int)ids.size()) return;
    // Read only after the pick, so edits made while the menu was open are kept and just the
    // category is replaced.
    TodoItem item = read_item(key);
    item.category = ids[entry];
    save_item(key, item);
}
