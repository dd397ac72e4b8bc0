/* program_items.cpp - program tree to menu items, bounded by the array. */
#include "program_items.h"

#include <cstring>
#include <orglib/fl_text.h>

void style_menu_item(Fl_Menu_Item &item, const char *label, int flags, Fl_Callback *cb,
                     void *data) {
    memset(&item, 0, sizeof item);
    item.text = label;
    item.flags = flags;
    item.callback_ = cb;
    item.user_data_ = data;
    item.labeltype_ = plain_label();
    item.labelfont_ = FL_HELVETICA;
    item.labelsize_ = 10;
    item.labelcolor_ = FL_BLACK;
}

int build_program_items(const std::vector<WmxEntry> &entries, size_t base_length,
                        Fl_Menu_Item *items, int capacity, std::deque<std::string> &labels,
                        Fl_Callback *cb) {
    labels.clear();
    // prefix[l] is what a label at level l leaves out of the path.
    size_t prefix[WMX_DEPTH_LIMIT + 2];
    prefix[0] = base_length;
    int level = 0, n = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        const WmxEntry &e = entries[i];
        int next = i + 1 < entries.size() ? entries[i + 1].depth : 0;
        bool opens = e.folder && next > level && level <= WMX_DEPTH_LIMIT;
        // Room for this item, the terminator of a submenu it opens, and one
        // terminator for each submenu that is open already.
        if (n + 1 + (opens ? 1 : 0) + level > capacity) break;
        size_t cut = prefix[level];
        if (e.path.size() <= cut) {
            size_t slash = e.path.rfind('/');
            cut = slash == std::string::npos ? 0 : slash + 1;
        }
        labels.push_back(item_label_escape(e.path.c_str() + cut));
        const char *label = labels.back().c_str();
        if (opens) {
            style_menu_item(items[n++], label, FL_SUBMENU, nullptr, nullptr);
            level++;
            prefix[level] = e.path.size() + 1;
            continue;
        }
        style_menu_item(items[n++], label, 0, cb, const_cast<char *>(e.path.c_str()));
        while (level > next && level > 0) {
            memset(&items[n++], 0, sizeof items[0]);
            level--;
        }
    }
    while (level > 0) {
        memset(&items[n++], 0, sizeof items[0]);
        level--;
    }
    return n;
}

int mark_last_folder_divider(Fl_Menu_Item *items, int count) {
    for (int i = count - 1; i >= 0; i--) {
        if (items[i].flags == FL_SUBMENU) {
            items[i].flags |= FL_MENU_DIVIDER;
            return i;
        }
    }
    return -1;
}
