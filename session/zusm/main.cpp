/* main.cpp - zusm - the session manager: starts the window manager and the start-up
 * list, then shows the launcher bar until the toolkit loop ends.
 * Usage: zusm (no options) */
#include "launcher_bar.h"

#include <FL/Fl.H>
#include <csignal>
#include <orglib/fl_taps.h>
#include <orglib/msg.h>

int main() {
    msg_name("zusm");
    // Children started through the single-instance library are never waited
    // for; ignoring SIGCHLD keeps them from becoming zombies.
    signal(SIGCHLD, SIG_IGN);
    install_tap_filter();
    new Launcher_Bar;
    Fl::run();
    return 0;
}
