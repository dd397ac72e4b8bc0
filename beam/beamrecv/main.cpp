// main.cpp - beamrecv - receives objects beamed over IrDA and hands each to its
// receive handler under /etc/obex/.
//
// Usage: beamrecv [--nodetach]
// Serves one OBEX connection at a time (CONNECT, PUT, DISCONNECT), stores
// each object's body as /tmp/<name>, and after the connection starts the
// handler chosen by creator id or extension with the stored path. A small
// window shows "Receiving" and "Processing" when a display opens.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <orglib/fl_status.h>
#include <orglib/fl_text.h>
#include <orglib/msg.h>
#include <orglib/run.h>
#include <orglib/obex_link.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "dispatch.h"
#include "receive.h"

// After a failed registration (a kernel without IrDA) the server tries
// again this many seconds later instead of spinning.
static const int REGISTER_RETRY_S = 5;

static volatile sig_atomic_t stop_requested = 0; // the signal's number
static volatile sig_atomic_t child_ended = 0;

static obex_t *handle;
static Fl_Window *status_window;
static bool display_failed;

static void stop_signal(int sig) {
    stop_requested = sig;
}
static void reap_child(int) {
    child_ended = 1;
}

static void reap_children() {
    child_ended = 0;
    int st;
    while (waitpid(-1, &st, WNOHANG) > 0) {
    }
}

// The display opens at the first connection; without one the server
// works on without its window.
static bool open_display() {
    if (fl_display) return true;
    if (display_failed) return false;
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        display_failed = true;
        msg_error("can't open display %s: no status window", getenv("DISPLAY"));
        return false;
    }
    fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
    fl_open_display(d);
    return true;
}

static void show_status(const char *label) {
    if (strcmp(label, "Receiving") == 0) {
        fputs("Showing window\n", stderr);
        if (!open_display()) return;
        if (!status_window)
            status_window = status_window_open(label);
        else {
            status_window->show();
            status_window_say(status_window, label);
        }
        return;
    }
    status_window_say(status_window, label);
}

static void hide_status() {
    printf("Hiding window\n");
    fflush(stdout);
    if (!status_window) return;
    status_window_say(status_window, "Done");
    status_window->hide();
    Fl::flush();
    wait_redrawn(status_window);
    Fl::check();
}

// Sleeps up to seconds, ending early when a stop signal came.
static void pause_unless_stopped(int seconds) {
    struct timespec left = {seconds, 0};
    while (!stop_requested && nanosleep(&left, &left) < 0 && errno == EINTR) {
        if (child_ended) reap_children();
    }
}

// A stop signal's effect, taken in the main loop where the OBEX library
// is not in the middle of anything.
static void handle_stop(Connection *c) {
    int sig = stop_requested;
    stop_requested = 0;
    printf("sig_usr\n");
    obex_link_disconnect(handle);
    printf("done disconnect\n");
    fflush(stdout);
    sleep(1);
    c->done = true;
    if (sig != SIGUSR2) {
        obex_link_cleanup(handle);
        exit(0);
    }
}

static void stop_while_waiting(void *c) {
    if (stop_requested && stop_requested != SIGUSR2) handle_stop(static_cast<Connection *>(c));
}

// A child collected by the reaper already ends the wait as well.
static void wait_for(pid_t pid, Connection *c) {
    wait_child(pid, stop_while_waiting, c);
}

static void dispatch(Connection *c) {
    printf("Received file: %s, type: %s, creator_id: %x\n", c->name.c_str(), c->type.c_str(),
           c->creator);
    Handler h = choose_handler(c->name, c->creator, c->path);
    if (h.program.empty()) return;
    pid_t pid = run_handler(h.program.c_str(), c->path.c_str());
    if (pid > 0 && h.wait) wait_for(pid, c);
}

static void install_signals() {
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = stop_signal; // no SA_RESTART: waits end at once
    for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGUSR2}) sigaction(s, &sa, nullptr);
    sa.sa_handler = reap_child;
    sa.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN); // a peer gone mid-write is a link error, not an end
}

// One connection, from the registration to its end. Returns false when
// the service could not be offered.
static bool serve_one(Connection *c) {
    printf("Registering server\n");
    fflush(stdout);
    if (obex_link_listen(handle) < 0) {
        msg_perror("can't offer the OBEX service");
        return false;
    }
    for (;;) {
        if (stop_requested) {
            handle_stop(c);
            return true;
        }
        if (child_ended) reap_children();
        int r = obex_link_accept(handle, 1000);
        if (r > 0) break;
        if (r < 0) {
            msg_perror("accept");
            return false;
        }
    }
    // a peer that goes silent, reads none of the answers or sends its
    // packet a byte now and then would hold the one connection for ever:
    // the link ends it (ETIMEDOUT)
    while (!c->done) {
        if (stop_requested) {
            handle_stop(c);
            break;
        }
        if (child_ended) reap_children();
        errno = 0;
        int r = obex_link_handle_input(handle, 1);
        if (r < 0 && errno == EPROTO && !c->done) {
            printf("Refused: malformed packet\n");
            c->done = true;
        } else if (r < 0 && errno != EINTR && !c->done) {
            // the transport failed without telling the event handler
            if (errno == ETIMEDOUT) printf("Link timed out after %d s\n", OBEX_LINK_IDLE_S);
            c->done = true;
            c->link_broken = true;
            printf("OBEX_EV_LINKERR\n");
        }
    }
    return true;
}

int main(int argc, char **argv) {
    msg_name("beamrecv");
    if (!(argc > 1 && strcmp(argv[1], "--nodetach") == 0)) {
        pid_t pid = fork();
        if (pid < 0) return 255;
        if (pid > 0) return 0;
        setsid();
        if (chdir("/") < 0) return 255;
        umask(0);
    }
    if (!getenv("DISPLAY")) setenv("DISPLAY", ":0.0", 1);
    handle = obex_link_server_init(receive_event);
    if (!handle) {
        msg_error("can't make the OBEX instance");
        return 1;
    }
    install_signals();
    receive_status = show_status;
    for (;;) {
        Connection c;
        current_connection = &c;
        bool served = serve_one(&c);
        if (c.link_broken) {
            run_handler(BROKEN_HANDLER, nullptr);
            obex_link_disconnect(handle);
            sleep(1);
        }
        if (c.stored) dispatch(&c);
        if (served) hide_status();
        current_connection = nullptr;
        // a fresh instance for the next connection: after a link error
        // OpenOBEX refuses to take a new link on the old one
        obex_link_disconnect(handle);
        OBEX_Cleanup(handle);
        handle = obex_link_server_init(receive_event);
        if (!handle) {
            msg_error("can't make the OBEX instance");
            return 1;
        }
        if (!served) pause_unless_stopped(REGISTER_RETRY_S);
        if (stop_requested && stop_requested != SIGUSR2) handle_stop(&c);
    }
}
