// main.cpp - network - dial-up link and desktop sync for the organiser.
//
// Usage: network [--hide | --sync]
// One instance runs; a later start hands its arguments to it. Without an
// argument the sync window is shown, "--hide" only makes sure the program
// runs, "--sync" shows the window and starts a sync when the device is
// registered with the partner (~/.vlb_info exists).
#include "app.h"
#include "profiles.h"

#include <soloexec.h>

#include <orglib/i18n.h>
#include <orglib/msg.h>
#include <zivu/window.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <csignal>
#include <cstdio>
#include <strings.h>
#include <unistd.h>

static void sync_if_registered(NetworkApp *app) {
    std::string path = vlb_path(".vlb_info");
    if (path.empty() || path.size() > 1023 || access(path.c_str(), F_OK) != 0) return;
    app->sync->do_callback();
}

static int network_arg_callback(int argc, char **argv, void *) {
    if (!network_app) network_app = new NetworkApp();
    bool hide = argc == 2 && strcasecmp(argv[1], "--hide") == 0;
    if (!hide && network_app->window) {
        network_app->refresh_selectors();
        network_app->window->show();
    }
    if (argc == 2 && strcasecmp(argv[1], "--sync") == 0) sync_if_registered(network_app);
    return 0;
}

static void handover_ready(int, void *) {
    soloexec_dispatch();
}

int main(int argc, char **argv) {
    i18n_init("tarsel");
    msg_name(nullptr); // the texts stand alone, as perror() wrote them
    signal(SIGCHLD, SIG_IGN);
    if (soloexec_callback(argc, argv, network_arg_callback, nullptr) != 0) {
        // The library said why; without hand-overs there is no window.
        return 1;
    }
    Fl::add_fd(soloexec_fd(), FL_READ, handover_ready, nullptr);
    // Fl::wait() without a time returns at once while no window is shown
    // (after --hide or Done); this one waits for the hand-over's descriptor
    // and the timers as well.
    for (;;) Fl::wait(1e20);
}
