/* notice.cpp - the 100x18 launch notice.
 *
 * The program a tap launches maps or raises its window right after the
 * notice appears, so the notice watches the stacking of the screen's
 * windows while it shows and goes back on top whenever another window
 * comes over it, though never over zusm's own open menus. */
#include "notice.h"
#include "x_clients.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <orglib/fl_text.h>
#include <vector>

namespace {

// Keeps one borderless window, built at the first showing and reused afterwards, whose text is
// replaced each time and which a timeout hides.
Fl_Window *notice;
Fl_Box *notice_box;

// Tells of windows mapped and restacked on the screen, or no longer.
void watch_root(bool on) {
    Window root = RootWindow(fl_display, fl_screen);
    XWindowAttributes attr;
    long old = XGetWindowAttributes(fl_display, root, &attr) ? attr.your_event_mask : 0;
    long mask = on ? old | SubstructureNotifyMask : old & ~SubstructureNotifyMask;
    if (mask != old) XSelectInput(fl_display, root, mask);
}

void hide_notice(void *) {
    notice->hide();
    watch_root(false);
}

// zusm's own menus on screen (the toolkit's menu windows, override-redirect).
std::vector<Window> open_menus(void) {
    std::vector<Window> menus;
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w != notice && w->menu_window() && w->shown() && w->visible())
            menus.push_back(fl_xid(w));
    return menus;
}

// The notice over every other window but zusm's own open menus, which go
// back over it.
void restack_notice(void) {
    keep_under_menus(fl_display, RootWindow(fl_display, fl_screen), fl_xid(notice), open_menus());
}

// A window mapped or restacked under the root while the notice shows: the
// notice goes back on top, under the menus.  Its own raise comes back here
// once, on top.
int keep_on_top(void *event, void *) {
    const XEvent *e = static_cast<const XEvent *>(event);
    if ((e->type != MapNotify && e->type != ConfigureNotify) || !notice || !notice->shown() ||
        !notice->visible())
        return 0;
    if (e->xany.window != RootWindow(fl_display, fl_screen)) return 0;
    restack_notice();
    return 0;
}

void build_notice(void) {
    Fl_Group *current = Fl_Group::current();
    Fl_Group::current(nullptr);
    notice = new Fl_Window((Fl::w() - 100) / 2, (2 * Fl::h() - 18) / 3, 100, 18);
    notice->clear_border();
    notice->color(FL_BLACK);
    notice->xclass("zusm");
    notice_box = new Fl_Box(0, 0, 100, 18);
    notice_box->box(FL_NO_BOX);
    notice_box->labeltype(plain_label());
    notice_box->labelsize(10);
    notice_box->labelcolor(FL_WHITE);
    notice->end();
    Fl_Group::current(current);
    Fl::add_system_handler(keep_on_top, nullptr);
}

} // namespace

void show_notice(const char *text) {
    if (!notice) build_notice();
    notice_box->copy_label(text);
    notice_box->redraw();
    notice->show();
    watch_root(true);
    Fl::flush();
    // A window that came over a notice still showing: it is raised anew.
    restack_notice();
    Fl::add_timeout(3.0, hide_notice);
}
