// stacking_test.cpp - where the launch notice goes among the screen's windows: over every
// other window, under zusm's own menus, with frames and other programs' menus told apart.
#include "stacking.h"

#include <gtest/gtest.h>

namespace {

enum : StackId { NOTICE = 1, APP = 2, MENU = 3, SUBMENU = 4, OTHER_MENU = 5, FRAME = 6 };

// Kinds of child of root, as the X server gives them: {id, viewable,
// override-redirect, holds windows}.
StackedWindow plain(StackId id) {
    return {id, true, false, false};
}
StackedWindow unmapped(StackId id) {
    return {id, false, false, false};
}
// A window manager's frame, override-redirect, holding a client.
StackedWindow frame(StackId id) {
    return {id, true, true, true};
}
// A menu or tooltip: override-redirect, holding nothing.
StackedWindow popup(StackId id) {
    return {id, true, true, false};
}
StackedWindow closed_popup(StackId id) {
    return {id, false, true, false};
}

TEST(Stacking, NoticeOverOthersUnderMenus) {
    const std::vector<StackId> no_menus, menus = {MENU, SUBMENU};
    struct Row {
        const char *what;
        std::vector<StackedWindow> bottom_first;
        const std::vector<StackId> *menus;
        bool raise_top, raise_menus;
    } rows[] = {
        {"alone on top", {plain(APP), frame(NOTICE)}, &no_menus, false, false},
        {"an application window came over it", {frame(NOTICE), plain(APP)}, &no_menus, true, false},
        {"a framed window came over it (the frame is override-redirect)",
         {frame(NOTICE), frame(FRAME)},
         &no_menus,
         true,
         false},
        {"an unmapped window above counts for nothing",
         {frame(NOTICE), unmapped(APP)},
         &no_menus,
         false,
         false},
        {"another program's menu above is left there",
         {frame(NOTICE), popup(OTHER_MENU)},
         &no_menus,
         false,
         false},
        {"under the open menus: as it should be",
         {plain(APP), frame(NOTICE), popup(MENU), popup(SUBMENU)},
         &menus,
         false,
         false},
        {"a window came over notice and menus: both go back, menus last",
         {frame(NOTICE), popup(MENU), popup(SUBMENU), frame(FRAME)},
         &menus,
         true,
         true},
        {"a window came between notice and menus",
         {frame(NOTICE), frame(FRAME), popup(MENU)},
         &menus,
         true,
         true},
        {"the notice mapped after the menu opened lies over it",
         {plain(APP), popup(MENU), frame(NOTICE)},
         &menus,
         false,
         true},
        {"over one menu, under the other",
         {popup(MENU), frame(NOTICE), popup(SUBMENU)},
         &menus,
         false,
         true},
        {"a menu that closed counts for nothing",
         {closed_popup(MENU), frame(NOTICE)},
         &menus,
         false,
         false},
        {"the notice not among the children", {plain(APP), popup(MENU)}, &menus, false, false},
    };
    for (const Row &r : rows) {
        Restack got = restack_under_menus(r.bottom_first, NOTICE, *r.menus);
        EXPECT_EQ(got.raise_top, r.raise_top) << r.what;
        EXPECT_EQ(got.raise_menus, r.raise_menus) << r.what;
    }
}

} // namespace
