// x11_fixture.cpp - the FLTK helpers of the x11 GoogleTest tests; see x11_fixture.h.
#include "x11_fixture.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input_.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <orglib/fl_fit.h>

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
    // no --sync: it waits for a move that never comes when the pointer is
    // already there, and XTest handles the move and the click in order
    snprintf(cmd, sizeof cmd, "xdotool mousemove %d %d click 1", win->x() + x, win->y() + y);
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

// "xdotool mousemove <sync> x y <then>", after what the program drew.
static int xdo_pointer(const char *sync, int x, int y, const char *then) {
    char cmd[96];
    snprintf(cmd, sizeof cmd, "xdotool mousemove %s%d %d%s", sync, x, y, then);
    Fl::flush();
    return system(cmd);
}

int xdo_move(int x, int y) {
    return xdo_pointer("--sync ", x, y, "");
}

int xdo_press(int x, int y) {
    return xdo_pointer("", x, y, " mousedown 1");
}

int xdo_release(int x, int y) {
    return xdo_pointer("", x, y, " mouseup 1");
}

int foreign_press_then_release(int x, int y) {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return -1;
    int scr = DefaultScreen(d);
    XSetWindowAttributes a;
    a.override_redirect = True;
    a.event_mask = ButtonPressMask | StructureNotifyMask;
    Window w =
        XCreateWindow(d, RootWindow(d, scr), 0, 0, DisplayWidth(d, scr), DisplayHeight(d, scr), 0,
                      0, InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    XMapRaised(d, w);
    XEvent e;
    do XNextEvent(d, &e);
    while (e.type != MapNotify);
    XSync(d, False);
    int rc = xdo_press(x, y);
    double end = now() + 3;
    bool pressed = false;
    while (rc == 0 && !pressed && now() < end) {
        while (!pressed && XPending(d)) {
            XNextEvent(d, &e);
            pressed = e.type == ButtonPress;
        }
        if (!pressed) usleep(10000);
    }
    XCloseDisplay(d); // the window and its grab go with the connection
    if (rc == 0 && !pressed) rc = -1;
    if (rc == 0) rc = xdo_release(x, y);
    pump(0.3);
    return rc;
}

unsigned screen_pixel(int x, int y) {
    Fl::flush();
    XSync(fl_display, False);
    XImage *im =
        XGetImage(fl_display, RootWindow(fl_display, fl_screen), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return 0xFFFFFFFFu;
    unsigned long p = XGetPixel(im, 0, 0);
    XDestroyImage(im);
    return (unsigned)(p & 0xFFFFFF);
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

Label_Ink label_ink(Fl_Window *win, int x, int y, int w, int h) {
    Label_Ink ink;
    if (w <= 0 || h <= 0) return ink;
    Fl::flush();
    XSync(fl_display, False);
    win->make_current();
    std::vector<uchar> rgb((size_t)w * h * 3);
    fl_read_image(rgb.data(), x, y, w, h);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const uchar *p = &rgb[((size_t)j * w + i) * 3];
            if (p[0] >= 0x40 || p[1] >= 0x40 || p[2] >= 0x40) continue;
            ink.count++;
            if (ink.left < 0 || x + i < ink.left) ink.left = x + i;
            if (x + i > ink.right) ink.right = x + i;
        }
    return ink;
}

static void add_cut_labels(Fl_Group *g, std::vector<std::string> &out) {
    for (int i = 0; i < g->children(); i++) {
        Fl_Widget *w = g->child(i);
        if (!label_fits(w)) {
            int lw = 0, lh = 0;
            w->measure_label(lw, lh);
            out.push_back(std::string(w->label()) + ": " + std::to_string(lw) + " > " +
                          std::to_string(label_room(w)));
        }
        if (Fl_Group *sub = w->as_group()) add_cut_labels(sub, out);
    }
}

std::vector<std::string> cut_labels(Fl_Window *win) {
    std::vector<std::string> out;
    add_cut_labels(win, out);
    return out;
}

unsigned rgb_of(Fl_Color c) {
    uchar r, g, b;
    Fl::get_color(c, r, g, b);
    return (unsigned)r << 16 | g << 8 | b;
}

Screen_Rect screen_rect_of(Fl_Window *win) {
    Screen_Rect r;
    XWindowAttributes a;
    if (!win || !win->shown() || !XGetWindowAttributes(fl_display, fl_xid(win), &a)) return r;
    Window child;
    XTranslateCoordinates(fl_display, fl_xid(win), RootWindow(fl_display, fl_screen), 0, 0, &r.x,
                          &r.y, &child);
    r.w = a.width;
    r.h = a.height;
    return r;
}

bool viewable(Fl_Window *win) {
    XWindowAttributes a;
    return win && win->shown() && XGetWindowAttributes(fl_display, fl_xid(win), &a) &&
           a.map_state == IsViewable;
}

bool Dialog_Seen::inside(int screen_w, int screen_h) const {
    if (!shown || !window.inside(screen_w, screen_h)) return false;
    for (const Screen_Rect &b : buttons)
        if (!b.inside(screen_w, screen_h)) return false;
    return !has_input || input.inside(screen_w, screen_h);
}

namespace {

struct Dialog_Probe {
    std::vector<Dialog_Answer> answers;
    std::vector<Dialog_Seen *> seen;
    size_t next = 0;
    int tries = 0;
    Window last = 0; // the dialog answered last
};

// The screen rectangle of widget w of window xid, through the X server.
Screen_Rect screen_rect(Window xid, Fl_Widget *w) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), w->x(), w->y(), &rx,
                          &ry, &child);
    Screen_Rect r;
    r.x = rx;
    r.y = ry;
    r.w = w->w();
    r.h = w->h();
    return r;
}

bool run_xdotool(const std::string &args) {
    std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    XSync(fl_display, False);
    return system(cmd.c_str()) == 0;
}

bool click_at(const Screen_Rect &r) {
    char cmd[128];
    // XTest requests are handled in order: no --sync, which waits for a
    // move that never comes when the pointer is already there
    snprintf(cmd, sizeof cmd, "mousemove %d %d mousedown 1 mouseup 1", r.x + r.w / 2,
             r.y + r.h / 2);
    return run_xdotool(cmd);
}

void probe_dialog(void *data) {
    Dialog_Probe *p = static_cast<Dialog_Probe *>(data);
    Dialog_Seen *seen = p->seen[p->next];
    const Dialog_Answer &answer = p->answers[p->next];
    // a pop-up menu that is still up is modal too, and holds the grab
    Fl_Window *win = Fl::grab() ? nullptr : Fl::modal();
    if (!win || !win->shown() || !fl_xid(win) || fl_xid(win) == p->last || !viewable(win)) {
        if (++p->tries < 100) {
            Fl::repeat_timeout(0.05, probe_dialog, data);
        } else {
            seen->fault = "no modal window mapped";
            delete p;
        }
        return;
    }
    Window xid = fl_xid(win);
    p->last = xid;
    p->tries = 0;
    seen->shown = true;
    seen->window = screen_rect_of(win);
    Fl_Button *target = nullptr;
    Fl_Input_ *input = nullptr;
    for (int i = 0; i < win->children(); i++) {
        Fl_Widget *w = win->child(i);
        if (Fl_Button *b = dynamic_cast<Fl_Button *>(w)) {
            seen->buttons.push_back(screen_rect(xid, b));
            seen->button_labels.push_back(b->label() ? b->label() : "");
            if (answer.click && b->label() && !strcmp(b->label(), answer.click)) target = b;
        } else if (Fl_Input_ *in = dynamic_cast<Fl_Input_ *>(w)) {
            input = in;
            seen->has_input = true;
            seen->input = screen_rect(xid, in);
        } else if (dynamic_cast<Fl_Box *>(w) && w->label()) {
            if (!seen->text.empty()) seen->text += "\n";
            seen->text += w->label();
        }
    }
    if (answer.typed) {
        if (!input) {
            seen->fault = "no input to type into";
        } else {
            click_at(seen->input);
            XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
            run_xdotool("key --clearmodifiers ctrl+a");
            run_xdotool(std::string("type --delay 0 '") + answer.typed + "'");
        }
    }
    bool done = false;
    if (answer.click) {
        if (!target)
            seen->fault = std::string("no button ") + answer.click;
        else
            done = click_at(screen_rect(xid, target));
    } else if (answer.key) {
        XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
        done = run_xdotool(std::string("key ") + answer.key);
    }
    if (!done) {
        if (seen->fault.empty()) seen->fault = "xdotool failed";
        win->do_callback();
    }
    if (++p->next < p->answers.size())
        Fl::add_timeout(0.05, probe_dialog, p);
    else
        delete p;
}

void start_probe(const std::vector<Dialog_Answer> &answers, std::vector<Dialog_Seen *> seen) {
    if (answers.empty()) return;
    Dialog_Probe *p = new Dialog_Probe;
    p->answers = answers;
    p->seen = seen;
    Fl::add_timeout(0.05, probe_dialog, p);
}

} // namespace

void answer_dialogs(const std::vector<Dialog_Answer> &answers, std::vector<Dialog_Seen> *seen) {
    seen->assign(answers.size(), Dialog_Seen());
    std::vector<Dialog_Seen *> to;
    for (Dialog_Seen &s : *seen) to.push_back(&s);
    start_probe(answers, to);
}

void answer_dialog(const Dialog_Answer &answer, Dialog_Seen *seen) {
    *seen = Dialog_Seen();
    start_probe({answer}, {seen});
}
