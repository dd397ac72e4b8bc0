/* stacking.cpp - the notice over the other windows, under zusm's own menus. */
#include "stacking.h"

#include <algorithm>

Restack restack_under_menus(const std::vector<StackedWindow> &children, StackId top,
                            const std::vector<StackId> &menus) {
    Restack r = {false, false};
    bool top_seen = false, menu_under = false, menu_shown = false;
    for (const StackedWindow &c : children) {
        if (c.id == top) {
            top_seen = true;
            continue;
        }
        if (!c.viewable) continue;
        if (std::find(menus.begin(), menus.end(), c.id) != menus.end()) {
            menu_shown = true;
            if (!top_seen) menu_under = true;
        } else if (top_seen && (c.holds_windows || !c.override_redirect)) {
            r.raise_top = true;
        }
    }
    if (!top_seen) return Restack{false, false};
    r.raise_menus = menu_under || (r.raise_top && menu_shown);
    return r;
}
