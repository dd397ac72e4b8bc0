// The FLTK helpers of the x11 GoogleTest tests; see x11_fixture.h.
#include "x11_fixture.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

// Drives FLTK windows for tests along two paths: press, release and tap hand made-up events
// straight to Fl::handle, while xdo_click and xdo_keys run xdotool and then poll the event loop
// until the caller's condition holds. Both paths flush drawing, so pixel can read the result back
// afterwards.
static double now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

void pump(double secs) {
    // Fl::wait returns as soon as it has handled something, so the loop keeps waiting for what is
    // left of the time.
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
    // Widgets read the event from these static fields, so they must be set before Fl::handle; the
    // root position is the window's origin plus the local one.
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
    // Asked once more, so a condition met during the last wait still counts.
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
    // The server must finish the queued drawing before the pixel is read.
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
