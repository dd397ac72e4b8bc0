// x11_guard.cpp - the display guard of the x11 GoogleTest tests; see x11_guard.h.
#include "x11_guard.h"

#include <gtest/gtest.h> // before Xlib, whose macros clash with it

#include <X11/Xlib.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Stops the test program before its first test unless the X server behind DISPLAY is an Xvfb
// belonging to this run. The environment registered at start-up calls private_display_refusal,
// which gets the server's pid from the connection, checks its executable's name, and then uses
// parent_of to climb from this process through its ancestors, looking for the server's parent.
pid_t parent_of(pid_t pid) {
    char path[64], buf[512];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *p = strrchr(buf, ')'); // the command name may hold anything
    int ppid;
    // The state letter is skipped: "42 (a) b) S 7" gives 7, since the search began at the last
    // parenthesis.
    if (!p || sscanf(p + 1, " %*c %d", &ppid) != 1) return -1;
    return ppid;
}

struct PrivateDisplayGuard : ::testing::Environment {
    void SetUp() override {
        if (const char *why = private_display_refusal()) {
            fprintf(stderr,
                    "x11 test: refusing to run: %s; run it through tests/xvfb-run.sh "
                    "(ctest does)\n",
                    why);
            fflush(stderr);
            // _exit runs no exit handlers and flushes no streams, hence the fflush before it.
            _exit(2);
        }
    }
};

::testing::Environment *const guard = ::testing::AddGlobalTestEnvironment(new PrivateDisplayGuard);

} // namespace

const char *private_display_refusal() {
    // Static, so the returned pointer stays valid after the call.
    static std::string why;
    const char *d = getenv("DISPLAY");
    if (!d || d[0] != ':') return "DISPLAY is not a local display";
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return "cannot open the display";
    // The server's pid comes from the kernel, from the socket itself.
    struct ucred cr;
    socklen_t len = sizeof cr;
    // Has to come before XCloseDisplay, which closes the socket.
    int rc = getsockopt(ConnectionNumber(dpy), SOL_SOCKET, SO_PEERCRED, &cr, &len);
    XCloseDisplay(dpy);
    if (rc != 0 || cr.pid <= 0) return "cannot tell which process serves the display";
    char link[64], exe[PATH_MAX];
    snprintf(link, sizeof link, "/proc/%d/exe", (int)cr.pid);
    // readlink adds no NUL, so one byte is kept free for it.
    ssize_t n = readlink(link, exe, sizeof exe - 1);
    if (n <= 0) return "cannot read the display server's program";
    exe[n] = 0;
    const char *base = strrchr(exe, '/');
    base = base ? base + 1 : exe;
    if (strcmp(base, "Xvfb") != 0) {
        why = std::string("the display is served by ") + base + ", not Xvfb";
        return why.c_str();
    }
    pid_t server_parent = parent_of(cr.pid);
    // A server whose parent is pid 1 is refused, as pid 1 says nothing about which run started it.
    // The climb also ends when parent_of returns -1.
    if (server_parent > 1)
        for (pid_t p = getppid(); p > 1; p = parent_of(p))
            if (p == server_parent) return nullptr;
    return "the Xvfb server was not started for this run";
}
