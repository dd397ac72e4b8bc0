// categories_dialog.cpp - the categories dialog.
#include "categories_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <harbel/list_browser.h>
#include <harbel/pager.h>
#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/window.h>

#include <cstdint>

#include "categories.h"
#include "store.h"
#include "todo_ui.h"

// Shows the live categories in a window, one browser line each, with the name as its text and the
// category id as its data. The row menu and the "New" button lead to categories_rename,
// categories_delete and categories_new, which check the input and write through the store but
// leave the list alone. The list follows because fill is registered as a change listener and
// rebuilds it from the store. Line numbers therefore hold only until the next rebuild, while ids
// stay valid. cb_done unregisters fill before it frees the dialog.
static std::string line_name(const Categories_Dialog *d, int line) {
    const char *t = d->list->text(line);
    // lines are stored as browser_line(name): "@." and the UTF-8 name
    std::string s = t ? t : "";
    if (s.compare(0, 2, "@.") == 0) s.erase(0, 2);
    return utf8_to_latin1(s);
}

static int line_id(const Categories_Dialog *d, int line) {
    return (int)(intptr_t)d->list->data(line);
}

bool name_in_use(const Categories_Dialog *d, const std::string &name) {
    // These two are names the program supplies and not lines of the list, so the loop below would
    // not find them.
    if (name == utf8_to_latin1(_("All")) || name == utf8_to_latin1(_("Others"))) return true;
    for (int i = 1; i <= d->list->size(); i++)
        if (line_name(d, i) == name) return true;
    return false;
}

static void fill(Fl_Widget *, void *data) {
    Categories_Dialog *d = static_cast<Categories_Dialog *>(data);
    d->list->clear();
    // The id travels as an integer cast to the data pointer, and line_id casts it back; nothing is
    // allocated for a line.
    for (const CategoryEntry &e : list_categories())
        d->list->add(browser_line(e.name).c_str(), (void *)(intptr_t)e.id);
    d->list->redraw();
}

void categories_rename(Categories_Dialog *d, int line, const char *name) {
    // An empty name is a Cancel: a category without a name would vanish
    // from every list while still holding its items.
    if (line < 1 || line > d->list->size() || !name || !*name) return;
    std::string n = utf8_to_latin1(name);
    // The line's own name counts as in use as well, so confirming the rename without a change
    // writes nothing.
    if (name_in_use(d, n)) return;
    set_category(line_id(d, line), n);
}

void categories_delete(Categories_Dialog *d, int line) {
    if (line < 1 || line > d->list->size()) return;
    int id = line_id(d, line);
    if (count_category_items(id) != 0) {
        std::string text =
            fill_text(_("Delete this category: %s ?"), latin1_to_utf8(line_name(d, line)));
        text += "\n";
        text +=
            fill_text(_("All contacts in this category will be placed to \"%s\"."), _("Others"));
        if (!ask_yes(text)) return;
    }
    delete_category(id);
}

void categories_new(Categories_Dialog *d, const char *name) {
    if (!name) return;
    std::string n = utf8_to_latin1(name);
    if (name_in_use(d, n)) {
        show_message(_("Name already in use!"));
        return;
    }
    if (set_category(ALL_CATEGORIES, n) == 1)
        show_message(std::string(_("Too mane categories exist")) + "\n" +
                     _("OR you didn't sync for a long time"));
}

static void cb_row(Fl_Widget *, void *data) {
    Categories_Dialog *d = static_cast<Categories_Dialog *>(data);
    int line = d->list->value();
    if (line == 0) return;
    Fl_Menu_Item menu[] = {
        {_("Rename"), 0, 0, 0, 0, FL_NORMAL_LABEL, FL_HELVETICA, 10, FL_BLACK},
        {_("Delete"), 0, 0, 0, 0, FL_NORMAL_LABEL, FL_HELVETICA, 10, FL_BLACK},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    const Fl_Menu_Item *pick = menu->popup(Fl::event_x(), Fl::event_y());
    if (!pick) return;
    if (pick == &menu[0]) {
        std::string shown = latin1_to_utf8(line_name(d, line));
        const char *name = dialog_input(_("Category rename:"), shown.c_str());
        categories_rename(d, line, name);
    } else {
        categories_delete(d, line);
    }
}

static void cb_new(Fl_Widget *, void *data) {
    categories_new(static_cast<Categories_Dialog *>(data),
                   dialog_input(_("New category:"), nullptr));
}

static void cb_done(Fl_Widget *, void *data) {
    Categories_Dialog *d = static_cast<Categories_Dialog *>(data);
    // Must come before the delete, with the same arguments as when it was added: otherwise the
    // next store write would call fill with a freed dialog.
    remove_change_listener(fill, nullptr, d);
    // deleted from the loop, not from inside its own button's callback
    Fl::delete_widget(d->window);
    d->window->hide();
    delete d;
}

Categories_Dialog *open_categories_dialog() {
    Categories_Dialog *d = new Categories_Dialog;
    d->window = new Zivu_Window(_("ToDo Categories"));
    Fl_Group *area = d->window->client_area();
    area->color(FL_WHITE);
    d->window->resizable(d->window);
    // closing the window is the same as Done
    d->window->callback(cb_done, d);
    add_change_listener(fill, nullptr, d);

    d->list = new Fl_List_Browser(0, 0, area->w(), area->h());
    d->list->box(FL_FLAT_BOX);
    d->list->textsize(10);
    d->list->callback(cb_row, d);
    area->resizable(d->list);
    area->end();

    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button(_("Done"), cb_done, d);
    zivu_bar_button(_("New"), cb_new, d);
    zivu_bar_space(zivu_bar_room(2));
    attach_pager(new pager(0, 0), d->list);
    zivu_bar_end(d->window, bar);

    fill(nullptr, d);
    d->window->show();
    return d;
}
