// module_dialog.cpp - the list of sync modules and their actions.
#include "module_dialog.h"
#include "done_bar.h"
#include "profiles.h"

#include <harbel/list_browser.h>
#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/i18n.h>
#include <zivu/window.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

// Shows the module records as a list in a window and lets a click change one record's action.
// load_module_list() fills rows and list in the same order, and module_row_clicked() relies on
// that to get from the clicked row to its record. A change goes to the file first and reaches rows
// and the visible text once the write has worked. done_pressed() ends the dialog object and its
// window together.
static const int module_columns[] = {130, 30, 0};

std::string module_row_text(const ModuleLine &m) {
    // "@." ends the format codes, so a name that starts with '@' shows.
    if (m.heading) return "@m@." + latin1_to_utf8(m.name);
    const char *t = module_action_text(m.digit);
    return "@." + latin1_to_utf8(m.name) + "\t" + (*t ? _(t) : "");
}

Module_Dialog::Module_Dialog() {
    window = new Zivu_Window(_("Module setting"));
    Fl_Group *area = window->client_area();
    area->color(FL_WHITE);
    list = new Fl_List_Browser(0, 0, area->w(), area->h());
    list->box(FL_FLAT_BOX);
    list->textsize(10);
    list->column_widths(module_columns);
    list->callback(module_row_clicked, this);
    area->resizable(list);
    area->end();
    window->resizable(window);

    build_done_bar(window, list, done_pressed, this);
}

Module_Dialog::~Module_Dialog() {
    window->hide();
    // done_pressed() deletes the dialog from within a widget callback, so the widgets are left for
    // FLTK's event loop to free later.
    Fl::delete_widget(window);
}

int Module_Dialog::load_module_list() {
    if (read_module_list(vlb_path(".vlb_modules"), rows) != 0) return 1;
    list->clear();
    // The heading flag rides along as row data, which makes the click handler ignore headings.
    for (const ModuleLine &m : rows) list->add(module_row_text(m).c_str(), (void *)(long)m.heading);
    window->show();
    return 0;
}

void Module_Dialog::module_row_clicked(Fl_Widget *, void *data) {
    Module_Dialog *d = (Module_Dialog *)data;
    int n = d->list->value();
    if (n < 1 || n > (int)d->rows.size() || d->list->data(n)) return;
    Fl_Menu_Item items[5] = {};
    for (int i = 0; i < 4; i++) {
        items[i].text = _(module_action_item(i));
        items[i].labelsize_ = 10;
    }
    const Fl_Menu_Item *picked = items->popup(70, Fl::event_y());
    if (!picked) return;
    int digit = (int)(picked - items);
    ModuleLine &m = d->rows[n - 1];
    if (set_module_action(vlb_path(".vlb_modules"), m, digit) != 0) {
        dialog_alert("Error writing to file.");
        return;
    }
    m.digit = digit;
    d->list->text(n, module_row_text(m).c_str());
    d->list->redraw();
}

void Module_Dialog::done_pressed(Fl_Widget *, void *data) {
    delete (Module_Dialog *)data;
}
