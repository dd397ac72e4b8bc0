/* program_items.h - turns the sorted ~/.wmx/ tree into FLTK menu items. */
#ifndef ZUSM_PROGRAM_ITEMS_H
#define ZUSM_PROGRAM_ITEMS_H

#include "wmx_tree.h"

#include <FL/Fl_Menu_Item.H>
#include <deque>
#include <string>
#include <vector>

/* Writes the items of the program tree into items[0 .. capacity-1]: a folder
 * whose next entry lies deeper opens a submenu (flag FL_SUBMENU, no
 * callback) that ends with a terminator item; every other entry is an item
 * with callback cb and its path as user data.  Labels are the paths less
 * their folder's prefix (base_length for depth 0), escaped for menus and
 * kept in labels.  Entries that would not fit are left out, but every open
 * submenu is always closed, so the result is a well-formed list.
 * Items point into entries and labels: both must stay unchanged while the
 * items are used.  Returns the number of items written (<= capacity). */
int build_program_items(const std::vector<WmxEntry> &entries, size_t base_length,
                        Fl_Menu_Item *items, int capacity, std::deque<std::string> &labels,
                        Fl_Callback *cb);

/* Gives the last item whose flags are exactly FL_SUBMENU (the last folder
 * of the program tree) a divider below it.  Returns its index or -1. */
int mark_last_folder_divider(Fl_Menu_Item *items, int count);

/* Sets the look shared by every item of the launch menu. */
void style_menu_item(Fl_Menu_Item &item, const char *label, int flags, Fl_Callback *cb, void *data);

#endif
