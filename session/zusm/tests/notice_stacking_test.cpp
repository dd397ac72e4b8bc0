// notice_stacking_test.cpp - the launch notice among other windows on a real display: another
// program's window that maps or is raised goes back under the notice, and zusm's own open
// menus (override-redirect windows, as the toolkit's menus are) stay over it.
#include "notice.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/x.H>
#include <algorithm>
#include <vector>

#include "x11_fixture.h"

namespace {

Fl_Window *notice_window() {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->w() == 100 && w->h() == 18) return w;
    return nullptr;
}

// True when the windows, all children of the root, stack in this order,
// bottom first.
bool stacked(const std::vector<Window> &order) {
    Window root_ret, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root_ret, &parent, &children,
                    &n))
        return false;
    size_t next = 0;
    for (unsigned int i = 0; i < n && next < order.size(); i++)
        if (children[i] == order[next]) next++;
    if (children) XFree(children);
    return next == order.size();
}

// Runs the loop until the windows stack in this order (or 2 s pass).
bool settles(const std::vector<Window> &order) {
    for (int i = 0; i < 200; i++) {
        XSync(fl_display, False);
        if (stacked(order)) return true;
        Fl::wait(0.01);
    }
    return false;
}

// The first viewable override-redirect child of the root, top first, that is
// none of these (there is no window manager here: it is the open menu).
Window menu_on_screen(const std::vector<Window> &not_these) {
    Window root_ret, parent, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root_ret, &parent, &children,
                    &n))
        return 0;
    for (unsigned int i = n; i-- > 0 && !found;) {
        XWindowAttributes attr;
        if (std::find(not_these.begin(), not_these.end(), children[i]) == not_these.end() &&
            XGetWindowAttributes(fl_display, children[i], &attr) && attr.override_redirect &&
            attr.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

struct Seen {
    Window notice = 0, menu = 0;
    bool menu_over_notice = false, mapped = false, raised = false, visible = false;
};

// Runs inside the menu's loop: another program's window comes over notice
// and menu, mapped and then raised; then a tap on the last row, far from the
// notice, picks "Terminal" and closes the menu.
void while_menu_open(void *data) {
    Seen &seen = *static_cast<Seen *>(data);
    for (int i = 0; i < 200 && !seen.menu; i++) {
        Fl::wait(0.01);
        seen.menu = menu_on_screen({seen.notice});
    }
    if (seen.menu) {
        seen.menu_over_notice = settles({seen.notice, seen.menu});
        Display *other = XOpenDisplay(nullptr);
        if (other) {
            Window app =
                XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 160, 240, 0, 0, 0);
            XMapWindow(other, app);
            XSync(other, False);
            seen.mapped = settles({app, seen.notice, seen.menu});
            XRaiseWindow(other, app);
            XSync(other, False);
            seen.raised = settles({app, seen.notice, seen.menu});
            XCloseDisplay(other);
        }
    }
    Fl_Window *notice = notice_window();
    seen.visible = notice && notice->visible();
    XWindowAttributes attr;
    if (seen.menu && XGetWindowAttributes(fl_display, seen.menu, &attr)) {
        int y = attr.y + attr.height - attr.height / 8; // the middle of the last of 4 rows
        xdo_press(attr.x + 10, y);
        xdo_release(attr.x + 10, y);
    }
}

TEST(NoticeStacking, OverOtherWindowsUnderOwnMenu) {
    show_notice("To Do");
    Fl_Window *notice = notice_window();
    ASSERT_NE(notice, nullptr);
    Seen seen;
    seen.notice = fl_xid(notice);
    // The launch menu's own way: a pull-down over the notice's first rows.
    Fl_Window bar(0, 215, 160, 25);
    bar.end();
    Fl_Menu_Item items[] = {{"Window"}, {"Games"}, {"calc"}, {"Terminal"}, {nullptr}};
    for (Fl_Menu_Item &item : items) item.labelsize(10);
    show_and_wait(&bar);
    bar.position(0, 215);
    bar.make_current(); // the pull-down's place is given in the bar's coordinates
    Fl::add_timeout(0.05, while_menu_open, &seen);
    const Fl_Menu_Item *picked = items->pulldown(0, -5, 104, 44, nullptr, nullptr);
    EXPECT_EQ(picked, &items[3]);
    ASSERT_NE(seen.menu, 0u) << "no menu on screen";
    EXPECT_TRUE(seen.menu_over_notice) << "the menu opened under the notice";
    EXPECT_TRUE(seen.mapped) << "a window mapped over notice and menu";
    EXPECT_TRUE(seen.raised) << "a window raised over notice and menu";
    // Each check above ran while the notice showed.
    EXPECT_TRUE(seen.visible);
}

} // namespace
