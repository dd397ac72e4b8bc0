/* launch_menu.cpp - the launch menu: running clients and the ~/.wmx/ tree. */
#include "launch_menu.h"
#include "execling.h"
#include "notice.h"
#include "program_items.h"
#include "wmx_tree.h"
#include "x_clients.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <cstdint>
#include <cstring>
#include <orglib/fl_text.h>
#include <soloexec.h>

namespace {

// The device's menu sizes: one array of 256 items for everything; the
// Window submenu takes at most 63 clients plus its title and terminator,
// the program tree what is left but the final terminator.
enum { MENU_ITEMS = 256, MAX_CLIENTS = 63 };

Fl_Menu_Item *items;
// Everything the items point into lives until the next opening.
std::vector<XClient> clients;
std::deque<std::string> window_labels, program_labels;
std::vector<WmxEntry> entries;
size_t base_length;

void raise_client(Fl_Widget *, void *data) {
    raise_window(fl_display, (Window)(uintptr_t)data);
}

void launch_menu_item(Fl_Widget *, void *data) {
    launch_program_path(static_cast<const char *>(data));
}

// Title, one item per client, terminator: at most MAX_CLIENTS + 2 items.
int build_window_submenu(Fl_Menu_Item *out) {
    fl_open_display();
    list_clients(fl_display, RootWindow(fl_display, fl_screen), MAX_CLIENTS, clients);
    window_labels.clear();
    int n = 0;
    style_menu_item(out[n++], "Window",
                    FL_SUBMENU | FL_MENU_DIVIDER | (clients.empty() ? FL_MENU_INACTIVE : 0),
                    nullptr, nullptr);
    for (const XClient &c : clients) {
        window_labels.push_back(item_label_escape(c.name));
        style_menu_item(out[n++], window_labels.back().c_str(), 0, raise_client,
                        (void *)(uintptr_t)c.window);
    }
    memset(&out[n++], 0, sizeof out[0]);
    return n;
}

int build_program_items(Fl_Menu_Item *out, int capacity) {
    load_wmx(entries, &base_length); // a failure keeps the last tree
    return build_program_items(entries, base_length, out, capacity, program_labels,
                               launch_menu_item);
}

} // namespace

int launch_program_path(const char *path) {
    if (strstr(path, "Terminal")) return execling(path, nullptr, nullptr);
    char *argv[] = {const_cast<char *>(path), nullptr};
    return rerun_or_run(argv);
}

void open_launch_menu(void) {
    if (!items) items = new Fl_Menu_Item[MENU_ITEMS];
    memset(items, 0, sizeof(Fl_Menu_Item) * MENU_ITEMS);
    int n = build_window_submenu(items);
    // The last slot stays for the final terminator.
    n += build_program_items(items + n, MENU_ITEMS - 1 - n);
    memset(&items[n], 0, sizeof items[0]);
    mark_last_folder_divider(items, n);

    // Pulled down from a 104 x 44 rectangle 5 pixels above the bar's top
    // left: the toolkit opens the menu upwards from it, 104 wide, since
    // there is no room below the bar.
    const Fl_Menu_Item *picked = items->pulldown(0, -5, 104, 44);
    if (!picked || !picked->callback()) return;
    show_notice(item_label_unescape(picked->label()).c_str());
    picked->do_callback(nullptr, picked->user_data());
}
