// Test helpers for real FLTK windows on the Xvfb display.
#include "x11_fixture.h"

// before the X headers, whose macros (None, Bool ...) it cannot take
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

// These tests move the pointer, type keys and map windows. They run only on
// the Xvfb server that tests/xvfb-run.sh started for this very run: a local
// display whose server process is Xvfb and a child of one of our ancestors.
// Anything else (a desktop, Xephyr, another test's Xvfb) is refused before
// the first test.
static pid_t parent_of(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    char buf[512];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // the command name may hold blanks and parentheses: skip to the last ')'
    const char *p = strrchr(buf, ')');
    int ppid;
    if (!p || sscanf(p + 1, " %*c %d", &ppid) != 1) return -1;
    return ppid;
}

const char *private_display_refusal() {
    static std::string why;
    const char *d = getenv("DISPLAY");
    if (!d || d[0] != ':') return "DISPLAY is not a local display";
    fl_open_display();
    struct ucred cr;
    socklen_t len = sizeof cr;
    if (getsockopt(ConnectionNumber(fl_display), SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0 ||
        cr.pid <= 0)
        return "cannot tell which process serves the display";
    char link[64], exe[PATH_MAX];
    snprintf(link, sizeof link, "/proc/%d/exe", (int)cr.pid);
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
    if (server_parent > 1)
        for (pid_t p = getppid(); p > 1; p = parent_of(p))
            if (p == server_parent) return nullptr;
    return "the Xvfb server was not started for this run";
}

namespace {
struct Private_Display_Guard : public ::testing::Environment {
    void SetUp() override {
        if (const char *why = private_display_refusal()) {
            fprintf(stderr,
                    "x11 test: refusing to run: %s; run it through "
                    "tests/xvfb-run.sh (ctest does)\n",
                    why);
            fflush(stderr);
            _exit(2);
        }
    }
};
::testing::Environment *const guard =
    ::testing::AddGlobalTestEnvironment(new Private_Display_Guard);
} // namespace

static double now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

void pump(double secs) {
    double end = now() + secs;
    while (now() < end) Fl::wait(end - now());
    Fl::flush();
}

void show_and_wait(Fl_Window *win) {
    win->position(0, 0);
    win->show();
    win->wait_for_expose();
    Fl::flush();
    pump(0.05);
}

static void send(Fl_Window *win, int event, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = win->x() + x;
    Fl::e_y_root = win->y() + y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_clicks = 0;
    Fl::e_is_click = 1;
    if (event == FL_PUSH)
        Fl::e_state |= FL_BUTTON1;
    else
        Fl::e_state &= ~FL_BUTTON1;
    Fl::handle(event, win);
    Fl::flush();
}

void press(Fl_Window *win, int x, int y) {
    send(win, FL_PUSH, x, y);
}
void release(Fl_Window *win, int x, int y) {
    send(win, FL_RELEASE, x, y);
}

void tap(Fl_Window *win, int x, int y) {
    press(win, x, y);
    release(win, x, y);
}

static bool pump_until(bool (*done)(void *), void *arg) {
    double end = now() + 3;
    while (!done(arg) && now() < end) Fl::wait(0.05);
    Fl::flush();
    return done(arg);
}

bool xdo_click(Fl_Window *win, int x, int y, bool (*done)(void *), void *arg) {
    char cmd[128];
    snprintf(cmd, sizeof cmd, "xdotool mousemove --sync %d %d click 1", win->x() + x, win->y() + y);
    Fl::flush();
    if (system(cmd) != 0) return false;
    return pump_until(done, arg);
}

bool xdo_keys(const char *keys, bool (*done)(void *), void *arg) {
    char cmd[256];
    snprintf(cmd, sizeof cmd, "xdotool key %s", keys);
    Fl::flush();
    if (system(cmd) != 0) return false;
    return pump_until(done, arg);
}

unsigned pixel(Fl_Window *win, int x, int y) {
    Fl::flush();
    XSync(fl_display, False);
    win->make_current();
    uchar rgb[3] = {0, 0, 0};
    fl_read_image(rgb, x, y, 1, 1);
    return (unsigned)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

unsigned rgb_of(Fl_Color c) {
    uchar r, g, b;
    Fl::get_color(c, r, g, b);
    return (unsigned)r << 16 | g << 8 | b;
}
