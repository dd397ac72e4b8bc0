// windows_test.cpp - the to-do windows on the private Xvfb display, driven with real clicks
// and keys (xdotool), the store checked after every flow.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <harbel/beam.h>
#include <harbel/list_browser.h>
#include <orglib/device.h>
#include <orglib/fl_fit.h>
#include <orglib/i18n.h>
#include <zivu/zivu.h>

#include <clocale>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <unistd.h>
#include <ctime>
#include <string>

#include "categories.h"
#include "categories_dialog.h"
#include "date_picker.h"
#include "edit_dialog.h"
#include "settings.h"
#include "task_browser.h"
#include "todo_app.h"
#include "todo_dates.h"
#include "todo_home.h"
#include "x11_fixture.h"

namespace {

Zivu_Calendar *open_calendar(Fl_Window **win);
Fl_Window *menu_window(int nth = 0);

// A script of steps for the nested loops a flow opens (a pop-up menu, a
// question or input, the date picker). Each step waits until the X server
// shows its loop's window and the loop has handled every event the server
// sent, then acts; the next step waits until that window has gone again
// (unless the step leaves it open). A dialog that follows another at once
// is a window of its own. A step with a ready test also waits until it
// holds, or until the loop has run once more with nothing left to handle.
enum StepKind { IN_MENU, IN_DIALOG, IN_PICKER };
struct Step {
    StepKind kind;
    std::function<void()> act;
    bool closes;
    std::function<bool()> ready;
};
std::deque<Step> steps;
bool steps_running = false;
bool waiting_gone = false;
Window acted_on = 0;
StepKind last_kind = IN_MENU;
int quiet_ticks = 0; // ticks in a row that found no X event waiting

// The X window of the loop of kind k while the X server shows it, else 0.
Window loop_window(StepKind k) {
    Fl_Window *w = nullptr;
    switch (k) {
    case IN_MENU:
        if (Fl::grab()) w = menu_window();
        break;
    case IN_DIALOG:
        if (Fl::modal() && !Fl::grab()) w = Fl::modal();
        break;
    case IN_PICKER: open_calendar(&w); break;
    }
    return w && w->visible() && viewable(w) ? fl_xid(w) : 0;
}

void step_tick(void *) {
    if (steps.empty()) {
        steps_running = false;
        return;
    }
    Fl::repeat_timeout(0.1, step_tick);
    Fl::flush();
    XSync(fl_display, False);
    quiet_ticks = XQLength(fl_display) == 0 ? quiet_ticks + 1 : 0;
    if (waiting_gone) {
        if (loop_window(last_kind) == acted_on) return;
        waiting_gone = false;
    }
    Step &s = steps.front();
    Window xid = loop_window(s.kind);
    // the loop has handled what the server sent since (its window's
    // expose, the pointer's enter) before the step acts
    if (!xid || quiet_ticks < 2 || (s.ready && !s.ready() && quiet_ticks < 3)) return;
    Step step = s;
    steps.pop_front();
    waiting_gone = step.closes;
    last_kind = step.kind;
    acted_on = xid;
    step.act();
    quiet_ticks = 0;
}

void add_step(StepKind kind, std::function<void()> act, bool closes = true,
              std::function<bool()> ready = nullptr) {
    steps.push_back({kind, act, closes, ready});
    if (!steps_running) {
        steps_running = true;
        Fl::add_timeout(0.1, step_tick);
    }
}

void xdo(const std::string &args) {
    (void)!system(("xdotool " + args).c_str());
}
// Keys for the pop-up menu that opens next.
void menu_keys(const std::string &keys) {
    add_step(IN_MENU, [keys] { xdo("key " + keys); });
}
// xdotool commands (several joined by ';') for the question or input next.
void dialog_do(const std::string &cmds) {
    add_step(IN_DIALOG, [cmds] { (void)!system(("xdotool " + cmds).c_str()); });
}

// Runs the event loop until done() holds or the time is up, and returns which it was. A callback
// that opens a nested loop keeps Fl::wait from returning, so the limit is not checked until that
// loop ends; the alarm in SetUp covers that case.
bool pump_until(const std::function<bool()> &done, double secs = 4) {
    // time() counts whole seconds, so one is added to keep the wait from falling short: called at
    // 100.9 with 4 seconds, the end is 105, which is 4.1 seconds away.
    time_t end = time(nullptr) + (time_t)secs + 1;
    while (!done() && time(nullptr) < end) Fl::wait(0.05);
    Fl::flush();
    return done();
}

// Handles every event the X server has sent so far: a tap that xdotool
// has sent, the expose of a window uncovered. What is checked next has
// had its chance to happen.
void caught_up() {
    Fl::flush();
    XSync(fl_display, False);
    Fl::check();
    Fl::flush();
}

// FLTK lists only windows that are shown, so a null result also means that the window has been
// hidden. The tests use this to see a dialog close.
Fl_Window *window_titled(const char *title) {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && strcmp(w->label(), title) == 0) return w;
    return nullptr;
}

// A real click at window coordinates, then the loop until done.
bool click(Fl_Window *win, int x, int y, const std::function<bool()> &done) {
    char cmd[128];
    // xdotool wants screen coordinates, so the window's own position is added. This needs a
    // top-level window, as x() and y() of a subwindow count from its parent.
    snprintf(cmd, sizeof cmd, "xdotool mousemove %d %d click 1", win->x() + x, win->y() + y);
    Fl::flush();
    // A failed xdotool gives false at once instead of waiting for a condition that cannot come
    // true.
    if (system(cmd) != 0) return false;
    return pump_until(done);
}

// Sends a click at window coordinates and returns at once (for timeouts).
void send_click(Fl_Window *win, int x, int y) {
    if (!win) return;
    char cmd[128];
    snprintf(cmd, sizeof cmd, "xdotool mousemove %d %d click 1", win->x() + x, win->y() + y);
    Fl::flush();
    (void)!system(cmd);
}

// The date picker's window (untitled) and its calendar, when one is open.
Zivu_Calendar *open_calendar(Fl_Window **win) {
    // The picker has no title to search for, so it is known by its content: an untitled window
    // with a calendar inside one of its groups, two levels down. *win is set only when one is
    // found.
    for (Fl_Window *p = Fl::first_window(); p; p = Fl::next_window(p)) {
        if (p->label()) continue;
        for (int i = 0; i < p->children(); i++)
            if (Fl_Group *g = p->child(i)->as_group())
                for (int j = 0; j < g->children(); j++)
                    if (auto *c = dynamic_cast<Zivu_Calendar *>(g->child(j))) {
                        *win = p;
                        return c;
                    }
    }
    return nullptr;
}

// Taps day of the month on show in the open picker; its year and month
// go to *y and *m.
void tap_day(int day, int *y, int *m) {
    // Without an open picker nothing is clicked, and *y and *m keep the values the caller gave
    // them.
    Fl_Window *p = nullptr;
    Zivu_Calendar *cal = open_calendar(&p);
    if (!cal) return;
    *y = cal->shown_year();
    *m = cal->shown_month();
    int dx, dy, dw, dh;
    // The calendar works out the day's cell for the month on show, and the click goes to its
    // middle: a cell at 40 that is 20 wide is hit at 50.
    cal->day_rect(day, dx, dy, dw, dh);
    send_click(p, dx + dw / 2, dy + dh / 2);
}

// Taps the open picker's "Cancel".
void cancel_picker() {
    Fl_Window *p = nullptr;
    // The same spot as bar_x(0), BAR_Y: the first button of the picker's bar.
    if (open_calendar(&p)) send_click(p, 16, 212);
}

// The bar's buttons: 32 pixels each from the left, 16 high at the bottom.
const int BAR_Y = 212;
int bar_x(int n) {
    return 32 * n + 16;
}

// A tap (press, then release at the same place) at window coordinates,
// sent through the X server; returns at once.
void send_tap(Fl_Window *win, int x, int y) {
    xdo_press(win->x() + x, win->y() + y);
    xdo_release(win->x() + x, win->y() + y);
}

// The newest pop-up menu window on show (nth 1: the one under it).
Fl_Window *menu_window(int nth) {
    std::vector<Fl_Window *> menus;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->menu_window() && w->shown() && w->visible()) menus.push_back(w);
    // newest first in the toolkit's list
    return nth < (int)menus.size() ? menus[nth] : nullptr;
}

// Taps item k (from 0) of the n items of the newest menu on show.
void tap_menu_item(int k, int n) {
    Fl_Window *m = menu_window();
    if (m) send_tap(m, m->w() / 2, m->h() * (2 * k + 1) / (2 * n));
}

} // namespace

class Windows : public TodoHome {
  protected:
    // Stays null in tests that open only a dialog; deleting null in TearDown does nothing.
    TodoApp *app = nullptr;

    void SetUp() override {
        TodoHome::SetUp();
        // a flow that waits for a window that never comes ends the run
        // instead of hanging it
        alarm(120);
    }

    void TearDown() override {
        // EXPECT and not ASSERT, so that the cleanup below still runs after a failure.
        EXPECT_TRUE(steps.empty()) << "steps left over";
        steps.clear();
        alarm(0);
        delete app;
        // hide() takes a window off FLTK's list, so first_window() moves on and the loop ends.
        while (Fl::first_window()) {
            Fl_Window *w = Fl::first_window();
            w->hide();
        }
        // One turn of the event loop for work FLTK puts off, such as widgets handed to
        // Fl::delete_widget, before the base class cleans up.
        Fl::wait(0.01);
        TodoHome::TearDown();
    }

    int32_t stored(const TodoItem &it) {
        // Key 0 asks save_item for a new record, and the key it was given comes back here.
        int32_t key = 0;
        EXPECT_EQ(save_item(0, it, &key), 0);
        return key;
    }

    // The constructor loads the settings and the list, so whatever a test wants to see at the
    // start has to be stored before this call.
    void open_app() {
        app = new TodoApp;
        show_and_wait(app->window);
    }

    // Keys in the order of the rows, so comparing them checks the sorting as well as the filter.
    std::vector<int32_t> listed_keys() {
        std::vector<int32_t> keys;
        for (const Task_Row &r : app->list->task_rows()) keys.push_back(r.key);
        return keys;
    }

    // The flags are the first byte of the stored value. A missing record gives 0xFF, which has
    // every bit set, so a check that a flag is clear cannot pass on it.
    uint8_t flags_of(int32_t key) {
        std::string v = raw_value(key);
        return v.empty() || v == "<none>" ? 0xFF : (uint8_t)v[0];
    }

    // Waits until the window is really on the screen; a click or key sent earlier could miss it.
    void shown(Fl_Window *w) {
        ASSERT_NE(w, nullptr);
        w->wait_for_expose();
        Fl::flush();
        pump(0.05);
    }
};

TEST_F(Windows, NewItemTypedIntoTheEditDialogAndDone) {
    ASSERT_EQ(set_category(255, "Work"), 0);
    open_app();
    app->choose_category(1); // "Work"
    ASSERT_TRUE(click(app->window, bar_x(1), BAR_Y, [] { return window_titled("ToDo Edit"); }));
    Fl_Window *edit = window_titled("ToDo Edit");
    shown(edit);
    (void)!system("xdotool type --delay 20 'Buy milk'");
    caught_up();
    ASSERT_TRUE(click(edit, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    SettingsMap m;
    std::vector<TodoItem> items = list_items(ALL_CATEGORIES, m);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].summary, "Buy milk");
    EXPECT_EQ(items[0].category, 1) << "the category chosen in the main window";
    EXPECT_EQ(items[0].priority, 3);
    EXPECT_EQ(flags_of(items[0].key) & RECORD_MODIFIED, RECORD_MODIFIED);
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{items[0].key}) << "the list followed the write";
}

// Every label of the main window, the edit dialog, the categories dialog
// and the date picker fits the room its widget gives it.
TEST_F(Windows, EveryLabelFitsItsRoom) {
    ASSERT_EQ(set_category(255, "Work"), 0);
    open_app();
    EXPECT_EQ(cut_labels(app->window), std::vector<std::string>{}) << "main window";
    TodoEdit *d = open_edit_dialog(stored(make(0, 3, 0, 0, "Call")), 0);
    shown(d->window);
    EXPECT_EQ(cut_labels(d->window), std::vector<std::string>{}) << "edit dialog";
    // the labels that did not fit at size 10 are smaller, the rest kept it
    EXPECT_LT(d->completed_box->labelsize(), 10);
    EXPECT_GE(d->completed_box->labelsize(), 8);
    EXPECT_LT(d->due_menu->labelsize(), 10);
    EXPECT_EQ(d->category_menu->labelsize(), 10);
    Categories_Dialog *cats = open_categories_dialog();
    shown(cats->window);
    EXPECT_EQ(cut_labels(cats->window), std::vector<std::string>{}) << "categories";
    cats->window->do_callback(); // closed as its Done does: it deletes itself
}

// "Menu" of the 32-pixel bar menu is drawn whole, its last letter left of
// the arrow; "Cancel" ends inside its button.
TEST_F(Windows, BarLabelsDrawnWholeBesideTheArrow) {
    TodoEdit *d = open_edit_dialog(0, 0);
    shown(d->window);
    d->window->redraw();
    Fl::flush();
    Fl_Group *pack = d->category_menu->parent();
    Fl_Widget *cancel = pack->child(1);
    auto *menu = dynamic_cast<Fit_Menu_Button *>(pack->child(2));
    ASSERT_NE(menu, nullptr);
    ASSERT_STREQ(menu->label(), "Menu");
    int lw = 0, lh = 0;
    menu->measure_label(lw, lh);
    int arrow = menu->arrow_x();
    // the label's row from the frame to the right end, arrow included
    int top = menu->y() + 2, h = menu->h() - 4;
    Label_Ink ink = label_ink(d->window, menu->x() + 2, top, menu->w() - 4, h);
    ASSERT_GT(ink.count, 0);
    EXPECT_LT(ink.right, arrow) << "the last letter under the arrow";
    EXPECT_GE(ink.right - ink.left + 1, lw - 6) << "a letter is missing";
    // nothing black in the arrow's columns
    EXPECT_EQ(label_ink(d->window, arrow, top, menu->x() + menu->w() - 2 - arrow, h).count, 0);
    cancel->measure_label(lw, lh);
    ink = label_ink(d->window, cancel->x() + 2, top, cancel->w() - 4, h);
    EXPECT_GE(ink.right - ink.left + 1, lw - 6) << "\"Cancel\" cut";
    EXPECT_LE(ink.right, cancel->x() + cancel->w() - 3);
}

TEST_F(Windows, EditPriorityAndDoneThenCancelKeepsTheStore) {
    int32_t key = stored(make(0, 3, 0, 0, "Call the dentist"));
    TodoEdit *d = open_edit_dialog(key, 0);
    shown(d->window);
    EXPECT_STREQ(d->summary_input->value(), "Call the dentist");
    // The first priority button, which gives priority 1 and marks the dialog modified.
    ASSERT_TRUE(click(d->window, 5 + 6, 75, [&] { return d->modified; }));
    ASSERT_TRUE(click(d->window, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    EXPECT_EQ(read_item(key).priority, 1);
    EXPECT_EQ(read_item(key).summary, "Call the dentist");

    // The raw bytes are kept, so a Cancel that changed only the flag byte would show too.
    std::string before = raw_value(key);
    d = open_edit_dialog(key, 0);
    shown(d->window);
    (void)!system("xdotool type --delay 20 'XX'");
    ASSERT_TRUE(pump_until([&] { return d->modified; }));
    ASSERT_TRUE(click(d->window, bar_x(1), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    EXPECT_EQ(raw_value(key), before) << "Cancel stores nothing";

    // Key 0 opens the dialog for a new item. Nothing is typed, so "Done" must leave the count at
    // 1.
    d = open_edit_dialog(0, 0);
    shown(d->window);
    ASSERT_TRUE(click(d->window, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    SettingsMap m;
    EXPECT_EQ(list_items(ALL_CATEGORIES, m).size(), 1u) << "Done on an unchanged new item";
}

TEST_F(Windows, DoneWithEmptySummaryDeletesOnlyWithoutDescription) {
    int32_t bare = stored(make(0, 2, 0, 0, "bare"));
    TodoItem noted = make(0, 2, 0, 0, "noted");
    noted.note = "keep me";
    int32_t with_note = stored(noted);
    for (int32_t key : {bare, with_note}) {
        TodoEdit *d = open_edit_dialog(key, 0);
        shown(d->window);
        // Setting value() from code does not run the input's callback, so modified has to be set
        // by hand.
        d->summary_input->value("");
        d->modified = true;
        edit_done(d);
    }
    EXPECT_EQ(flags_of(bare) & RECORD_DELETED, RECORD_DELETED);
    EXPECT_EQ(flags_of(with_note) & RECORD_DELETED, 0);
    EXPECT_EQ(read_item(with_note).summary, "noted") << "the edits are lost";
}

// Done with an item too large for the data file: the store's alert, the
// stored item unchanged, and the dialog stays open with the text typed.
TEST_F(Windows, DoneWithAnItemTooLargeKeepsTheDialog) {
    int32_t key = stored(make(0, 2, 0, 0, "small"));
    const std::string before = raw_value(key);
    TodoEdit *d = open_edit_dialog(key, 0);
    shown(d->window);
    const std::string big(65000, 'x');
    d->description_input->value(big.c_str());
    d->modified = true;
    edit_done(d);
    EXPECT_EQ(alerts(), std::vector<std::string>{"put: Item too large\n"});
    EXPECT_EQ(raw_value(key), before);
    ASSERT_EQ(window_titled("ToDo Edit"), d->window) << "the dialog stays open";
    EXPECT_EQ(std::string(d->description_input->value()), big);
    d->description_input->value("short");
    edit_done(d);
    EXPECT_EQ(window_titled("ToDo Edit"), nullptr);
    EXPECT_EQ(read_item(key).note, "short");
}

TEST_F(Windows, MenuDeleteAsksAndDeletes) {
    int32_t key = stored(make(0, 3, 0, 0, "Old \"%s\" @item"));
    TodoEdit *d = open_edit_dialog(key, 0);
    shown(d->window);
    menu_keys("Down Return"); // "Delete" in the pop-up
    dialog_do("key Return");  // "Yes" in the question
    ASSERT_TRUE(click(d->window, bar_x(2), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    EXPECT_EQ(flags_of(key) & (RECORD_DELETED | RECORD_MODIFIED), RECORD_DELETED | RECORD_MODIFIED);
}

TEST_F(Windows, MarkColumnCompletesAndReopens) {
    int32_t key = stored(make(0, 3, 0, 0, "Finish me"));
    open_app();
    // Taken before the click, so the completion time must lie between this and the time after it.
    time_t before = time(nullptr);
    ASSERT_TRUE(click(app->window, 7, 6, [&] { return read_item(key).completed != 0; }));
    EXPECT_GE(read_item(key).completed, before);
    EXPECT_LE(read_item(key).completed, time(nullptr));
    ASSERT_TRUE(click(app->window, 7, 6, [&] { return read_item(key).completed == 0; }));

    ASSERT_EQ(todo_settings_set("show_completed", "0"), 0);
    // The setting was written behind the window's back, so the window has to be told to read it.
    app->refresh("");
    ASSERT_TRUE(click(app->window, 7, 6, [&] { return read_item(key).completed != 0; }));
    EXPECT_TRUE(listed_keys().empty()) << "a completed item drops out when completed are hidden";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(Windows, PriorityPopupWritesEvenTheSamePriority) {
    int32_t key = stored(make(0, 3, 0, 0, "Rank me"));
    open_app();
    menu_keys("Down Down Return");
    ASSERT_TRUE(click(app->window, 21, 6, [&] { return read_item(key).priority == 2; }));

    // the same priority again still writes and marks it modified
    std::string v = raw_value(key);
    // Clears the flag byte. The priority is already 2 and would prove nothing, but RECORD_MODIFIED
    // can come back only through a new write.
    v[0] = 0;
    put_raw({{key_bytes(key), v}});
    menu_keys("Down Down Return");
    ASSERT_TRUE(click(app->window, 21, 6, [&] { return flags_of(key) == RECORD_MODIFIED; }));
    EXPECT_EQ(read_item(key).priority, 2);
}

TEST_F(Windows, DatePopupPresetsAndPicker) {
    ASSERT_EQ(todo_settings_set("show_date", "1"), 0);
    int32_t key = stored(make(0, 3, 0, 0, "Date me"));
    open_app();
    int x, y, w, h;
    ASSERT_EQ(app->list->cell_rect(1, COL_DATE, x, y, w, h), 0);
    ASSERT_GT(w, 20);
    menu_keys("Down Down Return"); // "Tomorrow"
    ASSERT_TRUE(click(app->window, x + w / 2, y + 4, [&] { return read_item(key).due != 0; }));
    EXPECT_EQ(read_item(key).due, preset_day_end(PRESET_TOMORROW, time(nullptr)));

    // "Select date", then a tap on the 15th of the month on show
    menu_keys("Up Return");
    int picked_y = 0, picked_m = 0;
    add_step(IN_PICKER, [&] { tap_day(15, &picked_y, &picked_m); });
    time_t old_due = read_item(key).due;
    ASSERT_TRUE(
        click(app->window, x + w / 2, y + 4, [&] { return read_item(key).due != old_due; }));
    EXPECT_EQ(read_item(key).due, day_end(picked_y, picked_m, 15));

    // a completed item: "Not completed" opens it again
    TodoItem it = read_item(key);
    it.completed = time(nullptr);
    save_item(key, it);
    menu_keys("Down Down Down Down Return");
    ASSERT_TRUE(
        click(app->window, x + w / 2, y + 4, [&] { return read_item(key).completed == 0; }));
    EXPECT_NE(read_item(key).due, 0) << "the completion date was edited, not the due date";
}

TEST_F(Windows, CategoryPopupMovesTheItem) {
    ASSERT_EQ(todo_settings_set("show_category", "1"), 0);
    // '/', '&' and '_' are special in FLTK menu texts: unescaped, the slash alone would turn the
    // name into a submenu.
    ASSERT_EQ(set_category(255, "a/b&c_d"), 0);
    int32_t key = stored(make(0, 3, 0, 0, "Move me"));
    open_app();
    ASSERT_EQ(app->selector_ids.size(), 4u); // All, a/b&c_d, Others, Edit Categories
    int x, y, w, h;
    ASSERT_EQ(app->list->cell_rect(1, COL_CATEGORY, x, y, w, h), 0);
    menu_keys("Down Return");
    ASSERT_TRUE(click(app->window, x + w / 2, y + 4, [&] { return read_item(key).category == 1; }));
    EXPECT_EQ(flags_of(key) & RECORD_MODIFIED, RECORD_MODIFIED);

    // the selector filters by the category's id, whatever its name holds
    app->choose_category(2); // "Others"
    EXPECT_TRUE(listed_keys().empty());
    EXPECT_EQ(app->new_item_category(), 0);
    app->choose_category(1);
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{key});
    EXPECT_EQ(app->new_item_category(), 1);
    app->choose_category(0);
    EXPECT_EQ(app->new_item_category(), 0) << "\"All\" gives new items \"Others\"";
}

TEST_F(Windows, CategoriesDialogAddRenameDelete) {
    open_app();
    Categories_Dialog *d = open_categories_dialog();
    shown(d->window);
    dialog_do("type --delay 20 Home; xdotool key Return");
    ASSERT_TRUE(click(d->window, bar_x(1), BAR_Y, [] { return category_name(1) == "Home"; }));
    ASSERT_TRUE(pump_until([&] { return d->list->size() == 1; }));
    EXPECT_EQ(app->selector_ids.size(), 4u) << "the main window's selector followed";

    // "Others" is taken: the message, and nothing added
    dialog_do("type --delay 20 Others; xdotool key Return");
    dialog_do("key Return"); // the message
    ASSERT_TRUE(click(d->window, bar_x(1), BAR_Y, [] { return steps.empty() && !Fl::modal(); }));
    EXPECT_EQ(list_categories().size(), 1u);

    // rename through the line's pop-up
    menu_keys("Down Return");
    dialog_do("key ctrl+a; xdotool type --delay 20 Office; xdotool key Return");
    ASSERT_TRUE(click(d->window, 40, 5, [] { return category_name(1) == "Office"; }));

    // an empty name is a Cancel
    menu_keys("Down Return");
    dialog_do("key ctrl+a BackSpace Return");
    ASSERT_TRUE(click(d->window, 40, 5, [] { return steps.empty() && !Fl::modal(); }));
    EXPECT_EQ(category_name(1), "Office");

    // delete a category with an item: asked, the item goes to "Others"
    int32_t key = stored(make(1, 3, 0, 0, "Office work"));
    menu_keys("Down Down Return");
    dialog_do("key Return");
    ASSERT_TRUE(click(d->window, 40, 5, [] { return list_categories().empty(); }));
    EXPECT_EQ(read_item(key).category, 0);
    ASSERT_TRUE(pump_until([&] { return d->list->size() == 0; }));
    ASSERT_TRUE(
        click(d->window, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Categories"); }));
}

TEST_F(Windows, SortAndFiltersFromTheMenu) {
    int32_t b = stored(make(0, 1, 0, 0, "banana"));
    int32_t a = stored(make(0, 5, 0, 0, "Apple"));
    int32_t c = stored(make(0, 3, 0, time(nullptr), "cherry"));
    open_app();
    // Priorities 1, 3 and 5 give banana, cherry, Apple.
    EXPECT_EQ(listed_keys(), (std::vector<int32_t>{b, c, a})) << "priority order by default";
    const Fl_Menu_Item *items = app->menu_button->menu();
    EXPECT_TRUE(items[MENU_SORT_PRIORITY].value());
    // picked() sets the radio mark or flips the tick and runs the callback, as a real choice does,
    // but without a pop-up, so no steps are needed.
    app->menu_button->picked(&items[MENU_SORT_SUMMARY]);
    SettingsMap s;
    ASSERT_EQ(settings_load(todo_settings_path(), s), 0);
    EXPECT_EQ(settings_get(s, "sort"), "summary");
    EXPECT_EQ(listed_keys(), (std::vector<int32_t>{a, b, c}));
    app->menu_button->picked(&items[MENU_SORT_COMPLETED]);
    EXPECT_EQ(listed_keys(), (std::vector<int32_t>{a, b, c})) << "open ones first, by summary";
    app->menu_button->picked(&items[MENU_SHOW_COMPLETED]);
    EXPECT_EQ(listed_keys(), (std::vector<int32_t>{a, b})) << "completed hidden";
    app->menu_button->picked(&items[MENU_LIST_WRAP]);
    // Emptied first, so that an old value cannot stand in for one missing from the file.
    s.clear();
    ASSERT_EQ(settings_load(todo_settings_path(), s), 0);
    EXPECT_EQ(settings_get(s, "show_completed"), "0");
    EXPECT_EQ(settings_get(s, "list_wrap"), "1");
    EXPECT_TRUE(app->list->list_wrap());
}

TEST_F(Windows, MenuStatesFromTheSettingsFile) {
    put_raw({});
    SettingsMap s = {{"sort", "bogus"}, {"show_priority", "2"}, {"show_date", "1"}};
    // The menu takes its ticks from the file once, while the window is built, so the file must be
    // written before open_app.
    ASSERT_EQ(settings_save(todo_settings_path(), s), 0);
    open_app();
    const Fl_Menu_Item *items = app->menu_button->menu();
    EXPECT_TRUE(items[MENU_SORT_INPUT].value()) << "an unknown sort shows \"Input order\"";
    EXPECT_FALSE(items[MENU_SHOW_PRIORITY].value()) << "the menu compares with \"1\"";
    EXPECT_TRUE(items[MENU_SHOW_DATE].value());
    EXPECT_EQ(app->list->column_width(COL_PRIORITY), 14) << "the list reads numbers";
}

TEST_F(Windows, PurgeAsksAndDeletesCompleted) {
    int32_t open_one = stored(make(0, 3, 0, 0, "open"));
    int32_t done_one = stored(make(0, 3, 0, time(nullptr), "done"));
    open_app();
    dialog_do("key Escape"); // No
    // The question runs inside picked(), which returns only after the answer, so the flags can be
    // checked at once.
    app->menu_button->picked(&app->menu_button->menu()[MENU_PURGE]);
    EXPECT_EQ(flags_of(done_one) & RECORD_DELETED, 0);
    dialog_do("key Return"); // Yes
    app->menu_button->picked(&app->menu_button->menu()[MENU_PURGE]);
    ASSERT_TRUE(pump_until([&] { return (flags_of(done_one) & RECORD_DELETED) != 0; }));
    EXPECT_EQ(flags_of(open_one) & RECORD_DELETED, 0);
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{open_one});
}

TEST_F(Windows, CompletionDateFromThePickerAndCancel) {
    int32_t key = stored(make(0, 3, 0, 0, "Pick a day"));
    TodoEdit *d = open_edit_dialog(key, 0);
    shown(d->window);
    EXPECT_STREQ(d->completion_text, "Not yet!");
    bool cancelled = false;
    // The picker runs inside click's event loop, so cancelled is not looked at until the picker
    // has closed.
    add_step(IN_PICKER, [&] {
        cancelled = true;
        cancel_picker();
    });
    ASSERT_TRUE(click(d->window, 110, 113, [&] { return cancelled; }));
    EXPECT_EQ(d->completed, 0);
    EXPECT_FALSE(d->modified) << "a cancelled picker changes nothing";

    int y = 0, m = 0;
    add_step(IN_PICKER, [&] { tap_day(3, &y, &m); });
    ASSERT_TRUE(click(d->window, 110, 113, [&] { return d->completed != 0; }));
    EXPECT_EQ(d->completed, day_end(y, m, 3));
    // The check box follows the date that was picked.
    EXPECT_EQ(d->completed_box->value(), 1);
    edit_set_completed(d, false);
    EXPECT_STREQ(d->completion_text, "Not yet!");
    edit_cancel(d);
}

TEST_F(Windows, DialogClosedWhilePickerRuns) {
    TodoEdit *d = open_edit_dialog(0, 0);
    shown(d->window);
    // the dialog goes while its picker is open
    add_step(
        IN_PICKER, [&] { edit_cancel(d); }, false);
    add_step(IN_PICKER, [] { cancel_picker(); });
    edit_due_preset(d, 4);
    caught_up();
    EXPECT_EQ(window_titled("ToDo Edit"), nullptr);
}

TEST_F(Windows, BeamRegistrationsOfMainWindowAndDialog) {
    static std::vector<std::string> sent;
    sent.clear();
    beam_set_sender(
        [](const char *path, const char *, void *) {
            FILE *f = fopen(path, "r");
            std::string text;
            int c;
            while (f && (c = fgetc(f)) != EOF) text += (char)c;
            if (f) fclose(f);
            sent.push_back(text);
            return 0;
        },
        nullptr);
    stored(make(0, 3, 0, 0, "Beam me"));
    open_app();
    TodoEdit *d = open_edit_dialog(0, 0);
    shown(d->window);
    EXPECT_EQ(beam_request(app->menu_button, "Category"), 0)
        << "the dialog never takes over the main window's beam";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("Beam me"), std::string::npos);
    edit_cancel(d);
    caught_up();
    EXPECT_EQ(beam_unregister(edit_beam_handler, d), -1) << "withdrawn with the dialog";
    beam_set_sender(nullptr, nullptr);
}

TEST_F(Windows, ReloadChecksTheSelectionAgainstTheRows) {
    int32_t k1 = stored(make(0, 1, 0, 0, "one"));
    int32_t k2 = stored(make(0, 2, 0, 0, "two"));
    open_app();
    app->refresh(std::to_string(k2).c_str());
    // Priority order puts k1 in row 1 and k2 in row 2; row 0 means no selection.
    EXPECT_EQ(app->list->selected_row(), 2);
    delete_item(k2); // the listener reloads without a key
    EXPECT_EQ(app->list->selected_row(), 0) << "row 2 is gone";
    app->refresh(std::to_string(k1).c_str());
    EXPECT_EQ(app->list->selected_row(), 1);
    app->refresh("424242");
    EXPECT_EQ(app->list->selected_row(), 0) << "a key that is not listed clears it";
}

// Every question, input and message of the to-do windows opens inside the
// work area as the X server has it, and a click on its buttons answers it.
TEST_F(Windows, DialogsInsideTheWorkAreaAnsweredByClicks) {
    open_app();
    Categories_Dialog *d = open_categories_dialog();
    shown(d->window);
    int32_t done_one = 0;
    auto purge = [&] { app->menu_button->picked(&app->menu_button->menu()[MENU_PURGE]); };
    auto new_category = [&] { send_click(d->window, bar_x(1), BAR_Y); };
    // the line's pop-up, then its first or second entry
    auto line_menu = [&](const char *keys) {
        menu_keys(keys);
        send_click(d->window, 40, 5);
    };
    const struct {
        const char *what;
        std::function<void()> before;
        std::vector<Dialog_Answer> answers;
        std::function<void()> open;
        std::function<bool()> holds;
    } cases[] = {
        {"purge, No",
         [&] { done_one = stored(make(0, 3, 0, time(nullptr), "done")); },
         {{"No", nullptr, nullptr}},
         purge,
         [&] { return (flags_of(done_one) & RECORD_DELETED) == 0; }},
        {"purge, Yes",
         [] {},
         {{"Yes", nullptr, nullptr}},
         purge,
         [&] { return (flags_of(done_one) & RECORD_DELETED) != 0; }},
        {"new category, OK",
         [] {},
         {{"OK", nullptr, "Home"}},
         new_category,
         [] { return category_name(1) == "Home"; }},
        {"new category, Cancel",
         [] {},
         {{"Cancel", nullptr, "Away"}},
         new_category,
         [] { return list_categories().size() == 1; }},
        {"name in use, its message closed",
         [] {},
         {{"OK", nullptr, "Others"}, {"Close", nullptr, nullptr}},
         new_category,
         [] { return list_categories().size() == 1; }},
        {"rename, OK",
         [] {},
         {{"OK", nullptr, "Office"}},
         [&] { line_menu("Down Return"); },
         [] { return category_name(1) == "Office"; }},
        {"delete with an item, No",
         [&] { stored(make(1, 3, 0, 0, "Office work")); },
         {{"No", nullptr, nullptr}},
         [&] { line_menu("Down Down Return"); },
         [] { return list_categories().size() == 1; }},
        {"delete with an item, Yes",
         [] {},
         {{"Yes", nullptr, nullptr}},
         [&] { line_menu("Down Down Return"); },
         [] { return list_categories().empty(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        std::vector<Dialog_Seen> seen;
        answer_dialogs(c.answers, &seen);
        c.open();
        ASSERT_TRUE(pump_until(
            [&] {
                for (const Dialog_Seen &one : seen)
                    if (!one.shown && one.fault.empty()) return false;
                return steps.empty() && !Fl::modal();
            },
            8));
        EXPECT_TRUE(c.holds());
        for (const Dialog_Seen &one : seen) {
            EXPECT_TRUE(one.fault.empty()) << one.fault;
            EXPECT_TRUE(one.inside(DEVICE_SCREEN_W, DEVICE_WORK_H))
                << one.window.x << "," << one.window.y << " " << one.window.w << "x"
                << one.window.h;
        }
        if (c.answers.size() == 2) {
            EXPECT_EQ(seen[1].text, "Name already in use!");
        }
    }
    ASSERT_TRUE(
        click(d->window, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Categories"); }));
}

// The selected row is drawn on the selection colour with its text in the
// contrast colour, whatever selected it and whatever reloaded the list.
TEST_F(Windows, SelectedRowStaysVisibleAfterEveryAction) {
    ASSERT_EQ(todo_settings_set("show_date", "1"), 0);
    ASSERT_EQ(todo_settings_set("show_category", "1"), 0);
    ASSERT_EQ(set_category(255, "Work"), 0);
    int32_t key = stored(make(0, 1, 0, 0, "Visible me"));
    int32_t other = stored(make(0, 5, 0, 0, "Keep me"));
    open_app();
    Task_Browser *list = app->list;
    // what the screen shows of the selected row: its background and
    // whether any pixel of its summary differs from it
    auto row_shows = [&](const char *after) {
        int row = list->selected_row();
        SCOPED_TRACE(after);
        ASSERT_GT(row, 0);
        int x, y, w, h;
        ASSERT_EQ(list->cell_rect(row, COL_SUMMARY, x, y, w, h), 0);
        unsigned bg = pixel(app->window, x + w - 3, y + h - 2);
        EXPECT_EQ(bg, rgb_of(list->selection_color())) << "selection background";
        std::vector<uchar> rgb(3 * w * h);
        app->window->make_current();
        fl_read_image(rgb.data(), x, y, w, h);
        bool text = false;
        for (size_t i = 0; i + 2 < rgb.size() && !text; i += 3)
            text = ((unsigned)rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]) != bg;
        EXPECT_TRUE(text) << "the summary shows on it";
    };
    auto tap_cell = [&](int column, const std::function<bool()> &done) {
        int x, y, w, h;
        ASSERT_EQ(list->cell_rect(1, column, x, y, w, h), 0);
        ASSERT_TRUE(click(app->window, x + w / 2, y + h / 2, done));
        caught_up();
    };

    tap_cell(COL_MARK, [&] { return read_item(key).completed != 0; });
    row_shows("a tap on the mark box");

    add_step(IN_MENU, [] { tap_menu_item(1, 5); }); // "Tomorrow"
    time_t was = read_item(list->row_key(1)).completed;
    int32_t first = list->row_key(1);
    tap_cell(COL_DATE, [&] { return read_item(first).completed != was; });
    row_shows("a pick in the date pop-up");

    add_step(IN_MENU, [] { tap_menu_item(0, 2); }); // "Work"
    first = list->row_key(1);
    tap_cell(COL_CATEGORY, [&] { return read_item(first).category == 1; });
    row_shows("a pick in the category pop-up");

    tap_cell(COL_SUMMARY, [] { return window_titled("ToDo Edit") != nullptr; });
    Fl_Window *edit = window_titled("ToDo Edit");
    shown(edit);
    ASSERT_TRUE(click(edit, bar_x(1), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    caught_up(); // the list uncovered is drawn again
    row_shows("Cancel in the item dialog");

    add_step(IN_MENU, [] { tap_menu_item(4, 6); }); // "Purge completed"
    Dialog_Seen seen;
    answer_dialog({"Yes", nullptr, nullptr}, &seen);
    ASSERT_TRUE(
        click(app->window, bar_x(2), BAR_Y, [&] { return (flags_of(key) & RECORD_DELETED) != 0; }));
    caught_up();
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{other});
    row_shows("a purge");
}

// A tap on "Sort" or "Show" opens its submenu, on the screen, and picks
// nothing in it, whether the pointer's move to the title opened the
// submenu before the press or the press did.
TEST_F(Windows, SubmenuTitleTapPicksNothing) {
    int32_t key = stored(make(0, 3, 0, 0, "Keep my settings"));
    open_app();
    app->refresh(std::to_string(key).c_str()); // a row selected
    auto settings_text = [] {
        std::ifstream in(todo_settings_path());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string before = settings_text();
    auto submenu_up = [] { return menu_window(1) != nullptr; };
    for (int title : {MENU_SORT, MENU_SHOW}) {
        for (bool hover : {true, false}) {
            SCOPED_TRACE(std::string(title == MENU_SORT ? "Sort" : "Show") +
                         (hover ? ", pointer moved there first" : ", straight tap"));
            int tx = 0, ty = 0;
            Fl_Window *sub = nullptr;
            int sx = 0, sy = 0, sw = 0, sh = 0;
            add_step(
                IN_MENU,
                [&] {
                    Fl_Window *m = menu_window();
                    // About, Sort, Show, List wrap, Purge completed, Beam Category
                    tx = m->x() + m->w() / 2;
                    ty = m->y() + m->h() * (2 * (title == MENU_SORT ? 1 : 2) + 1) / 12;
                    if (hover)
                        xdo_move(tx, ty);
                    else
                        send_tap(app->window, tx - app->window->x(), ty - app->window->y());
                },
                false);
            if (hover)
                add_step(
                    IN_MENU,
                    [&] {
                        if (menu_window(1))
                            send_tap(app->window, tx - app->window->x(), ty - app->window->y());
                    },
                    false, submenu_up);
            add_step(
                IN_MENU,
                [&] {
                sub = menu_window(1) ? menu_window() : nullptr;
                if (sub) {
                    sx = sub->x();
                    sy = sub->y();
                    sw = sub->w();
                    sh = sub->h();
                }
                // a tap below the list's rows closes the menus; its
                // release reaches no row
                send_tap(app->window, 10, 150);
                },
                true, submenu_up);
            ASSERT_TRUE(
                click(app->window, bar_x(2), BAR_Y, [] { return steps.empty() && !Fl::grab(); }));
            caught_up();
            EXPECT_EQ(window_titled("ToDo Edit"), nullptr) << "the closing tap opened nothing";
            ASSERT_NE(sub, nullptr) << "the submenu is open after the tap";
            EXPECT_TRUE(sx >= 0 && sy >= 0 && sx + sw <= DEVICE_SCREEN_W && sy + sh <= 240)
                << sx << "," << sy << " " << sw << "x" << sh;
            EXPECT_EQ(settings_text(), before) << "nothing was picked";
        }
    }
}

// A press that another program's window took (it closed on it, as kifuban
// ends on its "N") leaves its release to the to-do list below: it opens
// no item dialog and changes no item.
TEST_F(Windows, ReleaseOfAnotherProgramsPressDoesNothing) {
    ASSERT_EQ(todo_settings_set("show_date", "1"), 0);
    int32_t key = stored(make(0, 3, 0, 0, "Selected"));
    open_app();
    app->refresh(std::to_string(key).c_str());
    ASSERT_EQ(app->list->selected_row(), 1);
    std::string before = raw_value(key);
    for (int column : {COL_SUMMARY, COL_MARK, COL_PRIORITY, COL_DATE}) {
        int x, y, w, h;
        ASSERT_EQ(app->list->cell_rect(1, column, x, y, w, h), 0);
        ASSERT_EQ(
            foreign_press_then_release(app->window->x() + x + w / 2, app->window->y() + y + h / 2),
            0);
        caught_up();
        EXPECT_EQ(window_titled("ToDo Edit"), nullptr) << "column " << column;
        EXPECT_EQ(Fl::grab(), nullptr) << "no pop-up, column " << column;
        EXPECT_EQ(raw_value(key), before) << "column " << column;
    }
    // the bar's buttons too
    ASSERT_EQ(foreign_press_then_release(app->window->x() + bar_x(1), app->window->y() + BAR_Y), 0);
    caught_up();
    EXPECT_EQ(window_titled("ToDo Edit"), nullptr) << "New";
    // a tap of its own still opens the dialog
    int x, y, w, h;
    ASSERT_EQ(app->list->cell_rect(1, COL_SUMMARY, x, y, w, h), 0);
    ASSERT_TRUE(
        click(app->window, x + w / 2, y + h / 2, [] { return window_titled("ToDo Edit"); }));
}

// The menu button labelled label in the window, or NULL.
static Fl_Menu_Button *menu_button_labelled(Fl_Group *g, const char *label) {
    for (int i = 0; i < g->children(); i++) {
        Fl_Widget *c = g->child(i);
        auto *m = dynamic_cast<Fl_Menu_Button *>(c);
        if (m && m->label() && strcmp(m->label(), label) == 0) return m;
        if (c->as_group())
            if (Fl_Menu_Button *in = menu_button_labelled(c->as_group(), label)) return in;
    }
    return nullptr;
}

// "Edit Categories" picked from the selector, the categories dialog
// closed: that entry is current while the label still names "Work", and
// New and "Purge completed" act on "Work", the category the label names.
// The purge's write refreshes the window, which then chooses "All", label
// and current entry alike.
TEST_F(Windows, EditCategoriesThenTheNextRefreshChoosesAll) {
    ASSERT_EQ(set_category(255, "Work"), 0);
    int32_t work_done = stored(make(1, 3, 0, time(nullptr), "work done"));
    int32_t other_done = stored(make(0, 3, 0, time(nullptr), "other done"));
    open_app();
    const int selector_x = 96 + 28;
    auto label_is_current = [&] {
        const Fl_Menu_Item *cur = app->selector->mvalue();
        return cur && app->selector->label() && strcmp(cur->label(), app->selector->label()) == 0;
    };
    // All, Work, Others, Edit Categories
    add_step(IN_MENU, [] { tap_menu_item(1, 4); });
    ASSERT_TRUE(click(app->window, selector_x, BAR_Y, [&] { return app->current_id() == 1; }));
    EXPECT_STREQ(app->selector->label(), "Work");
    EXPECT_TRUE(label_is_current());
    add_step(IN_MENU, [] { tap_menu_item(3, 4); });
    ASSERT_TRUE(click(app->window, selector_x, BAR_Y,
                      [] { return window_titled("ToDo Categories") != nullptr; }));
    Fl_Window *cats = window_titled("ToDo Categories");
    shown(cats);
    ASSERT_TRUE(click(cats, bar_x(0), BAR_Y, [] { return !window_titled("ToDo Categories"); }));
    EXPECT_STREQ(app->selector->label(), "Work");
    EXPECT_EQ(app->selector->value(), 3) << "\"Edit Categories\" is current";
    EXPECT_EQ(app->shown_id(), 1);
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{work_done});

    // New: the dialog of a new item in "Work"; its Cancel writes nothing
    ASSERT_TRUE(click(app->window, bar_x(1), BAR_Y, [] { return window_titled("ToDo Edit"); }));
    Fl_Window *edit = window_titled("ToDo Edit");
    shown(edit);
    EXPECT_NE(menu_button_labelled(edit, "Work"), nullptr) << "the new item's category";
    ASSERT_TRUE(click(edit, bar_x(1), BAR_Y, [] { return !window_titled("ToDo Edit"); }));
    EXPECT_STREQ(app->selector->label(), "Work");

    // Purge completed: asked about "Work", purges only there
    Dialog_Seen seen;
    add_step(IN_MENU, [] { tap_menu_item(4, 6); }); // "Purge completed"
    answer_dialog({"Yes", nullptr, nullptr}, &seen);
    ASSERT_TRUE(click(app->window, bar_x(2), BAR_Y,
                      [&] { return (flags_of(work_done) & RECORD_DELETED) != 0; }));
    EXPECT_NE(seen.text.find("\"Work\""), std::string::npos) << seen.text;
    EXPECT_EQ(flags_of(other_done) & RECORD_DELETED, 0) << "another category's item";

    // the purge's write refreshed the window: "All", label and entry alike
    EXPECT_STREQ(app->selector->label(), "All");
    EXPECT_EQ(app->selector->value(), 0);
    EXPECT_TRUE(label_is_current());
    EXPECT_EQ(app->current_id(), ALL_CATEGORIES);
    EXPECT_EQ(app->shown_id(), ALL_CATEGORIES);
    EXPECT_EQ(listed_keys(), std::vector<int32_t>{other_done});
    EXPECT_EQ(app->new_item_category(), 0) << "\"All\" gives new items \"Others\"";
}

// Under a translation whose "Beam Category" does not start with "Beam ",
// the entry still beams the listed items.
TEST_F(Windows, BeamCategoryUnderATranslation) {
    std::string locale = home + "/locale/xx/LC_MESSAGES";
    ASSERT_EQ(system(("mkdir -p '" + locale + "'").c_str()), 0);
    {
        std::ofstream po(home + "/tarsel.po");
        po << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"Beam Category\"\nmsgstr \"Kategorie senden\"\n\n"
              "msgid \"Category\"\nmsgstr \"Kategorie\"\n";
    }
    ASSERT_EQ(system(("msgfmt -o '" + locale + "/tarsel.mo' '" + home + "/tarsel.po'").c_str()), 0);
    std::string old_domain = textdomain(nullptr);
    setenv("LANGUAGE", "xx", 1);
    setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("tarsel", (home + "/locale").c_str());
    textdomain("tarsel");
    struct Restore {
        std::string domain;
        ~Restore() {
            unsetenv("LANGUAGE");
            setlocale(LC_ALL, "C");
            textdomain(domain.c_str());
        }
    } restore{old_domain};
    ASSERT_STREQ(_("Beam Category"), "Kategorie senden") << "the catalogue is in use";

    static std::vector<std::string> sent;
    sent.clear();
    beam_set_sender(
        [](const char *path, const char *, void *) {
            std::ifstream in(path);
            sent.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
            return 0;
        },
        nullptr);
    stored(make(0, 3, 0, 0, "Beam me"));
    open_app();
    const Fl_Menu_Item *last = &app->menu_button->menu()[app->menu_button->size() - 2];
    EXPECT_STREQ(last->label(), "Kategorie senden");
    // About, Sort, Show, List wrap, Purge completed, the beam entry
    add_step(IN_MENU, [] { tap_menu_item(5, 6); });
    ASSERT_TRUE(click(app->window, bar_x(2), BAR_Y, [] { return !sent.empty(); }));
    EXPECT_NE(sent[0].find("Beam me"), std::string::npos);
    beam_set_sender(nullptr, nullptr);
}
