// edit_dialog.cpp - the item dialog.
#include "edit_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Output.H>
#include <harbel/beam.h>
#include <harbel/paged_group.h>
#include <harbel/pager.h>
#include <orglib/device.h>
#include <orglib/fl_fit.h>
#include <orglib/fl_text.h>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/window.h>

#include <cstring>

#include "alert.h"
#include "beam_send.h"
#include "categories.h"
#include "categories_dialog.h"
#include "date_picker.h"
#include "store.h"
#include "todo_dates.h"
#include "todo_ui.h"
#include "vtodo.h"

static TodoEdit *dialog_of(void *data) {
    return static_cast<TodoEdit *>(data);
}

static void destroy(TodoEdit *d);

// A due of 0 stands for no date. The output field copies the text it is given, so a local string
// will do here.
static void show_due_date(TodoEdit *d) {
    std::string text = d->due == 0 ? _("No date") : format_date(d->due, _("%b %d, %Y"));
    d->due_output->value(text.c_str());
}

// The button keeps the pointer to its label and not a copy, so the text is written into
// completion_text, which lives as long as the dialog. The check box is set as well, because a date
// from the picker can complete an item whose box was off.
static void show_completion_date(TodoEdit *d) {
    if (d->completed == 0) {
        d->completed_box->value(0);
        snprintf(d->completion_text, sizeof d->completion_text, "%s", "Not yet!");
    } else {
        d->completed_box->value(1);
        std::string t = format_date(d->completed, _("%b %d, %Y"), 127);
        snprintf(d->completion_text, sizeof d->completion_text, "%s", t.c_str());
    }
    d->completion_button->label(d->completion_text);
    d->completion_button->redraw();
}

// Priorities count from 1 and children from 0: priority 3 is child 2. This holds as long as
// priority_group contains the five radio buttons alone, in order.
static Fl_Button *priority_button(TodoEdit *d, int n) {
    return static_cast<Fl_Button *>(d->priority_group->child(n - 1));
}

static void load_edit(TodoEdit *d) {
    TodoItem item = read_item(d->key);
    // A new item takes the category the dialog was opened with; a stored one keeps its own.
    d->category = d->key == 0 ? d->initial_category : item.category;
    d->priority = item.priority;
    d->note = item.note;
    d->due = item.due;
    d->completed = item.completed;
    d->extra = item.extra;
    d->summary = item.summary;
    d->summary_input->value(latin1_to_utf8(d->summary).c_str());
    d->description_input->value(latin1_to_utf8(d->note).c_str());
    show_completion_date(d);
    // A priority outside 1 to 5 is shown as 5, so a stored 0 or 9 lights the fifth button, and the
    // next save writes 5.
    int p = d->priority >= 1 && d->priority <= 5 ? d->priority : 5;
    for (int n = 1; n <= 5; n++) priority_button(d, n)->value(n == p);
    show_due_date(d);
}

static void cb_category(Fl_Widget *w, void *data) {
    TodoEdit *d = dialog_of(data);
    edit_pick_category(d, d->category_menu->value());
}

static void cb_edit_categories(Fl_Widget *, void *) {
    open_categories_dialog();
}

// Fl_Menu_::add gives characters such as "/" and "&" a meaning of their own, so texts pass through
// here before they become entries.
static std::string menu_text(const std::string &shown) {
    return menu_label_escape(shown);
}

static void fill_category_menu(Fl_Widget *, void *data) {
    TodoEdit *d = dialog_of(data);
    Fl_Menu_Button *m = d->category_menu;
    m->clear();
    d->category_ids.clear();
    for (const CategoryEntry &e : list_categories()) {
        m->add(menu_text(latin1_to_utf8(e.name)).c_str(), 0, cb_category, d);
        d->category_ids.push_back(e.id);
    }
    m->add(menu_text(_("Others")).c_str(), 0, cb_category, d, FL_MENU_DIVIDER);
    d->category_ids.push_back(0);
    m->add(menu_text(_("Edit Categories")).c_str(), 0, cb_edit_categories, d);
    int sel = -1;
    for (size_t i = 0; i < d->category_ids.size(); i++)
        if (d->category_ids[i] == d->category) {
            sel = (int)i;
            break;
        }
    if (sel < 0) {
        sel = (int)d->category_ids.size() - 1;
        d->category = 0;
        d->modified = true;
    }
    m->value(sel);
    m->copy_label(m->menu()[sel].label());
    fit_label(m, 10);
    m->redraw();
}

void edit_pick_category(TodoEdit *d, int entry) {
    if (entry < 0 || entry >= (int)d->category_ids.size()) return;
    d->category = d->category_ids[entry];
    d->category_menu->value(entry);
    d->category_menu->copy_label(d->category_menu->menu()[entry].label());
    fit_label(d->category_menu, 10);
    d->category_menu->redraw();
    d->modified = true;
}

// Runs the date picker for this dialog from the local day of t (today when
// t is 0). Returns true with *out the picked day's end; false when it was
// cancelled or the dialog closed meanwhile (then it may be gone: the
// caller returns at once when *alive is false).
static bool pick_for(TodoEdit *d, time_t t, time_t *out, bool *alive) {
    int y, m, day;
    date_ymd(t, time(nullptr), y, m, day);
    // A count and not a flag: the dialog stays live under the picker, so a second picker can be
    // started before the first returns.
    d->picking++;
    bool picked = pick_date(y, m, day);
    d->picking--;
    *alive = true;
    // The dialog was closed while a picker ran. With two pickers open, the inner one returns with
    // picking at 1 and leaves the dialog alone; the outer one brings it to 0 and destroys it.
    if (d->closing) {
        if (d->picking == 0) destroy(d);
        *alive = false;
        return false;
    }
    if (picked) *out = day_end(y, m, day);
    return picked;
}

void edit_due_preset(TodoEdit *d, int item) {
    time_t now = time(nullptr);
    switch (item) {
    case 0: d->due = preset_day_end(PRESET_TODAY, now); break;
    case 1: d->due = preset_day_end(PRESET_TOMORROW, now); break;
    case 2: d->due = preset_day_end(PRESET_THIS_WEEK, now); break;
    case 3: d->due = 0; break;
    case 4: {
        time_t t;
        bool alive;
        // One test covers both a cancelled picker and a closed dialog. In the second case d may be
        // freed, so nothing after the call may use it before this return.
        if (!pick_for(d, d->due, &t, &alive)) return;
        d->due = t;
        break;
    }
    default: return;
    }
    show_due_date(d);
    d->modified = true;
}

void edit_set_completed(TodoEdit *d, bool on) {
    d->completed = on ? time(nullptr) : 0;
    show_completion_date(d);
    d->modified = true;
}

void edit_pick_completion(TodoEdit *d) {
    time_t t;
    bool alive;
    if (!pick_for(d, d->completed, &t, &alive)) return;
    d->completed = t;
    show_completion_date(d);
    d->modified = true;
}

bool save_edit(TodoEdit *d) {
    d->summary = utf8_to_latin1(d->summary_input->value());
    d->note = utf8_to_latin1(d->description_input->value());
    for (int n = 1; n <= 5; n++)
        if (priority_button(d, n)->value()) {
            d->priority = n;
            break;
        }
    TodoItem item;
    item.category = d->category;
    item.priority = d->priority;
    item.note = d->note;
    item.due = d->due;
    item.completed = d->completed;
    item.extra = d->extra;
    item.summary = d->summary;
    int32_t stored = 0;
    // A new item learns its key, so a later Done or Beam acts on the item
    // stored here rather than storing a second copy.
    if (save_item(d->key, item, &stored) != 0) return false;
    if (d->key == 0) d->key = stored;
    return true;
}

static void close_edit(TodoEdit *d) {
    // pick_for still has d on the stack below the picker's event loop, so the dialog is just
    // hidden and marked here; pick_for destroys it when the last picker returns.
    if (d->picking) {
        d->closing = true;
        d->window->hide();
        return;
    }
    destroy(d);
}

void edit_done(TodoEdit *d) {
    if (d->modified) {
        bool summary_empty = !*d->summary_input->value();
        bool description_empty = !*d->description_input->value();
        // A save the store refused (its alert said why) keeps the dialog
        // open with what the user typed.
        if (!summary_empty) {
            if (!save_edit(d)) return;
        } else if (d->key != 0 && description_empty)
            delete_item(d->key);
    }
    close_edit(d);
}

void edit_cancel(TodoEdit *d) {
    close_edit(d);
}

void edit_delete(TodoEdit *d) {
    // Quotes the summary as loaded or last saved, not text typed since.
    std::string text = std::string(_("Delete")) + " \"" + latin1_to_utf8(d->summary) + "\"?";
    if (!ask_yes(text)) return;
    delete_item(d->key);
    close_edit(d);
}

void beam_edit_item(TodoEdit *d) {
    if (d->modified && *d->summary_input->value() && !save_edit(d)) return;
    // written to a fresh temporary file of its own, sent and deleted
    beam_item(d->key);
}

void edit_beam_handler(Fl_Widget *, const char *action, FILE *out, void *data) {
    if (action && out && strcmp(action, _("Beam this")) == 0)
        write_vtodo(dialog_of(data)->key, out);
}

// The listener and the beam handler both hold d, so they are withdrawn before it is freed.
// Fl::delete_widget puts the deletion off to the event loop, since this often runs inside a
// callback of one of the window's own buttons.
static void destroy(TodoEdit *d) {
    remove_change_listener(fill_category_menu, d->window, d);
    beam_unregister(edit_beam_handler, d);
    d->window->hide();
    Fl::delete_widget(d->window);
    delete d;
}

// -- building

static void cb_modified(Fl_Widget *, void *data) {
    dialog_of(data)->modified = true;
}
static void cb_due(Fl_Widget *w, void *data) {
    edit_due_preset(dialog_of(data), static_cast<Fl_Menu_Button *>(w)->value());
}
static void cb_completed(Fl_Widget *w, void *data) {
    edit_set_completed(dialog_of(data), static_cast<Fl_Check_Button *>(w)->value() != 0);
}
static void cb_completion(Fl_Widget *, void *data) {
    edit_pick_completion(dialog_of(data));
}
static void cb_done(Fl_Widget *, void *data) {
    edit_done(dialog_of(data));
}
static void cb_cancel(Fl_Widget *, void *data) {
    edit_cancel(dialog_of(data));
}
static void cb_menu(Fl_Widget *w, void *data) {
    TodoEdit *d = dialog_of(data);
    int v = static_cast<Fl_Menu_Button *>(w)->value();
    if (v == 0)
        edit_delete(d);
    else if (v == 1)
        beam_edit_item(d);
}

static void build_edit_dialog(TodoEdit *d) {
    d->window = new Zivu_Window(_("ToDo Edit"));
    Fl_Group *area = d->window->client_area();
    area->color(FL_WHITE);
    d->window->callback(cb_cancel, d); // closing the window is a Cancel
    add_change_listener(fill_category_menu, d->window, d);

    Fl_Paged_Group *page = new Fl_Paged_Group(0, 0, DEVICE_WINDOW_W, DEVICE_WINDOW_H);
    page->color(FL_WHITE);
    area->resizable(page);

    zivu_label(5, 0, 150, 15, _("Summary:"));
    Fl_Box *bg = new Fl_Box(FL_FLAT_BOX, 5, 15, 150, 185, 0);
    bg->color(FL_WHITE);
    d->summary_input = new Fl_Multiline_Input(5, 15, 150, 30);
    d->summary_input->textsize(10);
    d->summary_input->when(FL_WHEN_CHANGED);
    d->summary_input->callback(cb_modified, d);

    d->priority_group = new Fl_Group(5, 65, 120, 20, _("Priority:"));
    d->priority_group->labelsize(10);
    d->priority_group->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    static const char *numbers[] = {"1", "2", "3", "4", "5"};
    for (int i = 0; i < 5; i++) {
        Fl_Check_Button *b = new Fl_Check_Button(5 + 25 * i, 69, 25, 12, numbers[i]);
        b->type(FL_RADIO_BUTTON);
        b->labelsize(10);
        b->callback(cb_modified, d);
    }
    d->priority_group->end();

    d->due_menu = new Fit_Menu_Button(5, 85, 50, 16, _("Due date:"));
    d->due_menu->labelsize(10);
    d->due_menu->textsize(10);
    fit_label(d->due_menu);
    const char *due_items[] = {_("Today"), _("Tomorrow"), _("This week"), _("No date"),
                               _("Select date")};
    for (const char *t : due_items) d->due_menu->add(menu_text(t).c_str(), 0, cb_due, d);
    d->due_output = new Fl_Output(60, 85, 90, 16);
    d->due_output->textsize(10);

    d->completed_box = new Fl_Check_Button(5, 105, 65, 16, _("Completed"));
    d->completed_box->labelsize(10);
    fit_label(d->completed_box);
    d->completed_box->callback(cb_completed, d);
    d->completion_button = new Fl_Button(70, 105, 80, 16, d->completion_text);
    d->completion_button->box(FL_FLAT_BOX);
    d->completion_button->color(FL_WHITE);
    d->completion_button->labelsize(10);
    d->completion_button->callback(cb_completion, d);

    zivu_label(5, 125, 150, 15, _("Description:"));
    d->description_input = new Fl_Multiline_Input(5, 140, 150, 60);
    d->description_input->textsize(10);
    d->description_input->when(FL_WHEN_CHANGED);
    d->description_input->callback(cb_modified, d);
    page->end();
    area->end();

    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button(_("Done"), cb_done, d);
    zivu_bar_button(_("Cancel"), cb_cancel, d);
    Fl_Menu_Button *menu = zivu_bar_menu(_("Menu"));
    menu->add(menu_text(_("Delete")).c_str(), 0, cb_menu, d);
    menu->add(menu_text(_("Beam")).c_str(), 0, cb_menu, d);
    d->category_menu = zivu_bar_menu(0, zivu_bar_room(3));
    attach_pager(new pager(0, 0), page);
    zivu_bar_end(d->window, bar);

    load_edit(d);
    d->summary_input->take_focus();
    d->window->show();
    fill_category_menu(nullptr, d);
    d->modified = false;

    beam_set_default_name("unknown.tdf");
    // owned by this window: withdrawn when it is deleted, and never chosen
    // for the main window's "Beam Category"
    beam_register_owned(edit_beam_handler, d, d->window);
}

// Key and category are set before building, since load_edit reads them. The dialog deletes itself
// on closing, so the caller must not free the pointer or use it after that.
TodoEdit *open_edit_dialog(int32_t key, uint8_t category) {
    TodoEdit *d = new TodoEdit;
    d->key = key;
    d->initial_category = category;
    build_edit_dialog(d);
    return d;
}
