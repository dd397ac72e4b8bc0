// main.cpp - lanpanel: settings panel of the Ethernet add-on (eth0): address, name
// servers, ping, interface status and the clock from a time server.
#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <orglib/device.h>
#include <orglib/fl_taps.h>
#include <orglib/msg.h>

#include "panel.h"

static LanSettings settings;

static void close_cb(Fl_Widget *, void *) {
    exit(0);
}

int main(int argc, char **argv) {
    msg_name("lanpanel");
    install_tap_filter();
    Fl_Window *win = build_panel(&settings);
    win->callback(close_cb);
    // The panel is wider than the screen: its left edge goes at x 0 and
    // what does not fit lies on the right; its bottom stays above the
    // launcher bar. Moved once it is up, since the toolkit and the window
    // manager place it themselves when it maps.
    win->show(argc, argv);
    win->wait_for_expose();
    int y = win->y();
    if (y > DEVICE_WORK_H - win->h()) y = DEVICE_WORK_H - win->h();
    win->position(0, y < 0 ? 0 : y);
    return Fl::run();
}
