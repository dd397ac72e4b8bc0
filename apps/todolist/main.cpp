// main.cpp - todolist - the to-do list manager: items with categories, priorities,
// due and completion dates in ~/to-do.dat, one instance per display.
//
// Usage: todolist [KEY | --find OUTFILE TEXT | --import FILE | --refresh]
// A later start hands its command line to the running instance.
#include <FL/Fl.H>
#include <orglib/i18n.h>
#include <orglib/msg.h>
#include <soloexec.h>

#include <csignal>

#include "beam_send.h"
#include "todo_callback.h"
#include "todo_ui.h"

static void cb_handover(int, void *) {
    soloexec_dispatch();
}

int main(int argc, char **argv) {
    i18n_init("tarsel");
    msg_name(nullptr); // the messages are plain lines, without the name
    signal(SIGCHLD, SIG_IGN);
    install_alert_dialog();
    beam_install_sender(); // the menus' beam entries send over OBEX
    // The callback runs here once with our own arguments; hand-overs wait
    // in the library's queue until the loop sees its descriptor.
    if (soloexec_callback(argc, argv, todo_arg_callback, nullptr) == 0)
        Fl::add_fd(soloexec_fd(), FL_READ, cb_handover, nullptr);
    // What our own command line asked for; hand-overs change nothing of it.
    int status = todo_command_status();
    int rc = Fl::run();
    return rc ? rc : status;
}
