// todo_app.h - the main window "To-Do List": the task list, and a bottom bar
// with Done, New, the menu of sort and display options and the category
// selector. The store's change listener keeps it in step with the file.
#pragma once

#include "record.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Zivu_Window;
class Fl_Menu_Button;
class Fl_Widget;
class Task_Browser;

// Positions in the "Menu" button's menu (its value index on a pick).
enum TodoMenuItem {
    MENU_ABOUT = 0,
    MENU_SORT = 1,
    MENU_SORT_INPUT = 2,
    MENU_SORT_PRIORITY,
    MENU_SORT_DUE,
    MENU_SORT_COMPLETED,
    MENU_SORT_SUMMARY,
    MENU_SHOW = 8,
    MENU_SHOW_COMPLETED = 9,
    MENU_SHOW_ONLY_DUE,
    MENU_SHOW_DATE,
    MENU_SHOW_PRIORITY,
    MENU_SHOW_CATEGORY,
    MENU_LIST_WRAP = 15,
    MENU_PURGE = 16,
};

class TodoApp {
  public:
    TodoApp();
    ~TodoApp();

    // Rebuilds the category selector (keeping the chosen category by its
    // id, else "All") and reloads the list selecting key ("" none).
    void refresh(const char *key);
    void show();
    void load_list(const char *key);

    // Id of the selector's current entry; ALL_CATEGORIES for "All" and for
    // the entry without id ("Edit Categories"), so that the next refresh
    // after that pick chooses "All".
    int current_id() const;
    // Id of the category the selector's label names: the current entry's
    // after every refresh, the one chosen before while "Edit Categories"
    // is current. New and purge act on it.
    int shown_id() const { return shown_id_; }
    // The category a new item gets: the shown id, 0 for "All".
    uint8_t new_item_category() const;

    // Applies a pick of the menu item at pos (after the toolkit flipped its
    // state) to ~/.to-do and refreshes.
    void menu_pick(int pos);
    // Chooses selector entry i as the toolkit does on a pick.
    void choose_category(int entry);
    // Purges after the question; true when the user said yes.
    bool purge();
    // The beam handler: every listed row as a VCALENDAR when action is
    // "Category" (the menu entry's action, never translated).
    static void cb_beam(Fl_Widget *w, const char *action, FILE *out, void *data);

    Zivu_Window *window = nullptr;
    Task_Browser *list = nullptr;
    Fl_Menu_Button *menu_button = nullptr;
    Fl_Menu_Button *selector = nullptr;
    std::vector<int32_t> selector_ids; // -1 for the entry without id

  private:
    void build_bar();
    int shown_id_ = ALL_CATEGORIES; // the category the selector's label names
};

// The list's callback: acts on the tapped cell (mark, priority, summary,
// date, category).
void cb_cell(Fl_Widget *list, void *app);
// The pop-ups of a cell; rows count from 1.
void priority_popup(TodoApp *app, int row, int column);
void date_popup(TodoApp *app, int row, int column);
void category_popup(TodoApp *app, int row, int column);
