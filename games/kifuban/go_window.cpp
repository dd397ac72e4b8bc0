// go_window.cpp - display wrapper over Xlib: window, four graphics contexts, the coordinate
// font, drawing, the bell and event translation.
#include "go_window.h"

#include <orglib/msg.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int W = 160, H = 240;

struct GoWindowX {
    Display *display;
    Window window;
    GC black, white, board, label;
    XFontStruct *font;
    XKeyboardState kbd;
    XEvent event;
    KeySym last_key;
};

// The board colour, a light wood brown (red ff, green 96, blue 4b), used
// as a pixel value rather than allocated from the colormap: on a 24-bit
// true-colour visual, as the device's screen and our Xvfb are, a pixel is
// its own red-green-blue value, so no colormap call can fail or differ
// between servers. (On any other visual it is whatever that pixel holds.)
static const unsigned long BOARD_PIXEL = 0xff964bUL;

GoWindow::GoWindow() : x_(nullptr), char_width_(5), line_height_(7), ascent_(6), descent_(1) {}

// The font goes first because freeing it needs the open connection. The server destroys the window
// itself once the connection closes.
GoWindow::~GoWindow() {
    if (!x_) return;
    if (x_->font) XFreeFont(x_->display, x_->font);
    XCloseDisplay(x_->display);
    delete x_;
}

void GoWindow::connect() {
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        msg_error("Can't connect to display!");
        exit(1);
    }
    // The parentheses zero every field, so the destructor finds a null font and skips it if
    // open_window never ran.
    x_ = new GoWindowX();
    x_->display = d;
    XGetKeyboardControl(d, &x_->kbd);
}

// The suffix test is case-sensitive and directories stay in: "games/a.sgf" gives "Kifuban
// games/a", "a.SGF" stays whole, and ".sgf" alone leaves "Kifuban " with its space.
std::string GoWindow::make_title(const char *file_name) {
    std::string t = "Kifuban";
    if (file_name && *file_name) {
        std::string f = file_name;
        if (f.size() >= 4 && f.compare(f.size() - 4, 4, ".sgf") == 0) f.resize(f.size() - 4);
        t += " ";
        t += f;
    }
    return t;
}

static GC make_gc(Display *d, Window w, unsigned long fg, unsigned long bg) {
    XGCValues v;
    v.foreground = fg;
    v.background = bg;
    return XCreateGC(d, w, GCForeground | GCBackground, &v);
}

void GoWindow::open_window(const char *file_name) {
    if (!x_) return;
    Display *d = x_->display;
    int scr = DefaultScreen(d);
    unsigned long blackp = BlackPixel(d, scr), whitep = WhitePixel(d, scr);
    XSetWindowAttributes a;
    a.background_pixel = whitep;
    a.border_pixel = blackp;
    a.colormap = DefaultColormap(d, scr);
    // StructureNotifyMask brings MapNotify and ConfigureNotify, ExposureMask brings Expose;
    // without them the two waits below would never end.
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ExposureMask |
                   VisibilityChangeMask | StructureNotifyMask;
    x_->window = XCreateWindow(d, RootWindow(d, scr), 0, 0, W, H, 0, DefaultDepth(d, scr),
                               InputOutput, DefaultVisual(d, scr),
                               CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
    std::string title = make_title(file_name);
    XStoreName(d, x_->window, title.c_str());

    x_->black = make_gc(d, x_->window, blackp, blackp);
    // Same colours as black, but a context of its own, so that the coordinate font set below does
    // not change draw_text.
    x_->label = make_gc(d, x_->window, blackp, blackp);
    x_->white = make_gc(d, x_->window, whitep, blackp);
    x_->board = make_gc(d, x_->window, BOARD_PIXEL, blackp);

    // A device without the small font still gets readable coordinates.
    x_->font = XLoadQueryFont(d, "5x7");
    if (!x_->font) x_->font = XLoadQueryFont(d, "fixed");
    // If neither font loads, the constructor's metrics stay in force: width 5, ascent 6, descent
    // 1, line height 7.
    if (x_->font) {
        XSetFont(d, x_->label, x_->font->fid);
        char_width_ = x_->font->max_bounds.width;
        ascent_ = x_->font->ascent;
        descent_ = x_->font->descent;
        line_height_ = ascent_ + descent_;
    }

    XMapRaised(d, x_->window);
    XEvent e;
    // Drawing to a window that is not yet viewable is lost, so this waits for the map and then for
    // the first Expose. Both loops discard what they read, that Expose included, so next_event
    // will not report it.
    do XNextEvent(d, &e);
    while (e.type != MapNotify);
    do XNextEvent(d, &e);
    while (e.type != Expose);

    XWMHints *h = XAllocWMHints();
    if (h) {
        h->flags = InputHint;
        h->input = True;
        XSetWMHints(d, x_->window, h);
        XFree(h);
    }
    XFlush(d);
}

// Sets EV_OTHER and zeros first, so event types without a case, such as KeyRelease, still give a
// defined result. Without a display it returns that at once instead of blocking.
void GoWindow::next_event(GoEvent *ev) {
    ev->kind = EV_OTHER;
    ev->a = ev->b = 0;
    ev->shift = 0;
    if (!x_) return;
    XEvent &e = x_->event;
    XNextEvent(x_->display, &e);
    switch (e.type) {
    case ButtonPress:
        ev->kind = EV_TAP;
        ev->a = e.xbutton.x;
        ev->b = e.xbutton.y;
        break;
    case KeyPress: {
        ev->kind = EV_KEY;
        // Index 0 asks for the unshifted symbol, so Shift does not change which key is seen; it is
        // reported separately in ev->shift.
        x_->last_key = XLookupKeysym(&e.xkey, 0);
        switch (x_->last_key) {
        case XK_Prior: ev->a = KEY_PGUP; break;
        case XK_Next: ev->a = KEY_PGDN; break;
        case XK_Left: ev->a = KEY_LEFT; break;
        case XK_Right: ev->a = KEY_RIGHT; break;
        default: ev->a = -1; break;
        }
        ev->shift = (e.xkey.state & ShiftMask) ? 1 : 0;
        break;
    }
    case Expose: ev->kind = EV_EXPOSE; break;
    // The server also sends this when the window only moves, so the size may be the old one.
    case ConfigureNotify:
        ev->kind = EV_RESIZE;
        ev->a = e.xconfigure.width;
        ev->b = e.xconfigure.height;
        break;
    default: break;
    }
}

void GoWindow::font_metrics(int *char_width, int *line_height) const {
    *char_width = char_width_;
    *line_height = line_height_;
}

void GoWindow::draw_text(int x, int y, const char *text) {
    if (!x_) return;
    XDrawString(x_->display, x_->window, x_->black, x, y, text, (int)strlen(text));
}

void GoWindow::draw_label(int x, int y, const char *text) {
    if (!x_) return;
    XDrawString(x_->display, x_->window, x_->label, x, y, text, (int)strlen(text));
}

// A vertical stroke two pixels left of x: with ascent 6 and descent 1, draw_bar(10, 20) runs from
// (8, 14) to (8, 19).
void GoWindow::draw_bar(int x, int y) {
    if (!x_) return;
    XDrawLine(x_->display, x_->window, x_->black, x - 2, y - ascent_, x - 2, y - descent_);
}

void GoWindow::draw_point(int x, int y, bool white) {
    if (!x_) return;
    XDrawPoint(x_->display, x_->window, white ? x_->white : x_->black, x, y);
}

void GoWindow::draw_line(int x1, int y1, int x2, int y2, bool white) {
    if (!x_) return;
    XDrawLine(x_->display, x_->window, white ? x_->white : x_->black, x1, y1, x2, y2);
}

// Zero is allowed here but not in fill_rect: an outline covers w + 1 by h + 1 pixels, so 0 by 0 is
// still a dot. Negative sizes would turn into huge unsigned ones.
void GoWindow::draw_rect(int x, int y, int w, int h, bool white) {
    if (!x_ || w < 0 || h < 0) return;
    XDrawRectangle(x_->display, x_->window, white ? x_->white : x_->black, x, y, w, h);
}

void GoWindow::fill_rect(int x, int y, int w, int h, bool white) {
    if (!x_ || w <= 0 || h <= 0) return;
    XFillRectangle(x_->display, x_->window, white ? x_->white : x_->black, x, y, w, h);
}

void GoWindow::clear_rect(int x, int y, int w, int h) {
    fill_rect(x, y, w, h, true);
}

void GoWindow::fill_board_rect(int x, int y, int w, int h) {
    if (!x_ || w <= 0 || h <= 0) return;
    XFillRectangle(x_->display, x_->window, x_->board, x, y, w, h);
}

// x and y are the top left corner of the bounding square, not the centre, and board overrides
// white. Arc angles count in 64ths of a degree, so 360 * 64 is the full circle.
void GoWindow::draw_circle(int x, int y, int d, bool white, bool board) {
    if (!x_ || d < 0) return;
    GC gc = board ? x_->board : white ? x_->white : x_->black;
    XDrawArc(x_->display, x_->window, gc, x, y, d, d, 0, 360 * 64);
}

void GoWindow::fill_circle(int x, int y, int d, bool white, bool board) {
    if (!x_ || d < 0) return;
    GC gc = board ? x_->board : white ? x_->white : x_->black;
    XFillArc(x_->display, x_->window, gc, x, y, d, d, 0, 360 * 64);
}

// XBell takes no pitch, so the keyboard's own settings are changed, the bell rung and the values
// saved by connect put back. The server takes requests in order, so the ring comes before the
// restore. Kinds other than BEEP_STONE and BEEP_CLICK get pitch 200.
void GoWindow::beep(int kind) {
    if (!x_) return;
    XKeyboardControl c;
    c.bell_percent = 100;
    c.bell_pitch = kind == BEEP_STONE ? 40 : kind == BEEP_CLICK ? 45 : 200;
    c.bell_duration = 20;
    XChangeKeyboardControl(x_->display, KBBellPercent | KBBellPitch | KBBellDuration, &c);
    XBell(x_->display, 100);
    XFlush(x_->display);
    restore_bell();
}

void GoWindow::restore_bell() {
    if (!x_) return;
    XKeyboardControl c;
    c.bell_percent = x_->kbd.bell_percent;
    c.bell_pitch = (int)x_->kbd.bell_pitch;
    c.bell_duration = (int)x_->kbd.bell_duration;
    XChangeKeyboardControl(x_->display, KBBellPercent | KBBellPitch | KBBellDuration, &c);
    XFlush(x_->display);
}

void GoWindow::flush() {
    if (x_) XFlush(x_->display);
}
