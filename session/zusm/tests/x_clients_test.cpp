// x_clients_test.cpp - the client search of the "Window" submenu against a real X server: which
// windows count as clients, the depth-first search below frames, the list
// with its names and limit, and windows that are gone.
#include <gtest/gtest.h> // before Xlib, whose macros clash with it

#include "x_clients.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

int x_errors;
int count_error(Display *, XErrorEvent *) {
    x_errors++;
    return 0;
}

class XClients : public ::testing::Test {
  protected:
    void SetUp() override {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "no X display";
        wm_state = XInternAtom(dpy, "WM_STATE", False);
        // Everything hangs below a container of ours, so windows of anyone
        // else on the display never take part.
        top = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 160, 240, 0, 0, 0);
        XMapWindow(dpy, top);
    }
    void TearDown() override {
        if (dpy) {
            XDestroyWindow(dpy, top);
            XCloseDisplay(dpy);
        }
    }
    enum { NO_HINTS = -1 };
    // A mapped InputOutput window; input_flag: NO_HINTS, or the input field
    // of hints that carry InputHint (or no flags at all when 2).
    Window window(Window parent, int input_flag = 1, const char *name = nullptr) {
        Window w = XCreateSimpleWindow(dpy, parent, 0, 0, 10, 10, 0, 0, 0);
        if (input_flag != NO_HINTS) {
            XWMHints hints = {};
            hints.flags = input_flag == 2 ? 0 : InputHint;
            hints.input = input_flag == 1;
            XSetWMHints(dpy, w, &hints);
        }
        if (name) XStoreName(dpy, w, name);
        XMapWindow(dpy, w);
        return w;
    }
    void set_state(Window w, Atom type, int format, const long *values, int n) {
        unsigned char bytes[8] = {1};
        if (format == 32)
            XChangeProperty(dpy, w, wm_state, type, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(values), n);
        else
            XChangeProperty(dpy, w, wm_state, type, format, PropModeReplace, bytes, n);
    }
    Display *dpy = nullptr;
    Atom wm_state = None;
    Window top = 0;
};

TEST_F(XClients, WhatCountsAsAClient) {
    struct Row {
        const char *name;
        int input_flag;
        int state; // -1: no WM_STATE
        int format;
        int items;
        bool other_type, mapped, input_only;
        bool client;
    } rows[] = {
        {"plain window asking for input", 1, -1, 32, 0, false, true, false, true},
        {"NormalState", 1, 1, 32, 2, false, true, false, true},
        {"IconicState", 1, 3, 32, 2, false, true, false, true},
        {"WithdrawnState", 1, 0, 32, 2, false, true, false, false},
        {"WM_STATE without items", 1, 1, 32, 0, false, true, false, false},
        {"WM_STATE of 8-bit format", 1, 1, 8, 1, false, true, false, false},
        {"WM_STATE of another type", 1, 1, 32, 2, true, true, false, false},
        {"no WM hints", NO_HINTS, -1, 32, 0, false, true, false, false},
        {"hints without the input flag", 2, -1, 32, 0, false, true, false, false},
        {"hints refusing input", 0, -1, 32, 0, false, true, false, false},
        {"not mapped", 1, -1, 32, 0, false, false, false, false},
        {"InputOnly window", 1, -1, 32, 0, false, true, true, false},
    };
    for (const Row &r : rows) {
        Window w;
        if (r.input_only) {
            XSetWindowAttributes a = {};
            w = XCreateWindow(dpy, top, 0, 0, 10, 10, 0, 0, InputOnly, CopyFromParent, 0, &a);
            XWMHints hints = {};
            hints.flags = InputHint;
            hints.input = True;
            XSetWMHints(dpy, w, &hints);
            XMapWindow(dpy, w);
        } else {
            w = window(top, r.input_flag);
            if (!r.mapped) XUnmapWindow(dpy, w);
        }
        if (r.state >= 0) {
            long values[2] = {r.state, None};
            set_state(w, r.other_type ? XA_CARDINAL : wm_state, r.format, values, r.items);
        }
        XSync(dpy, False);
        EXPECT_EQ(is_client_window(dpy, w, wm_state), r.client) << r.name;
    }
}

TEST_F(XClients, SearchGoesDepthFirstBelowFrames) {
    Window frame = window(top, NO_HINTS);
    Window hidden = window(frame);
    XUnmapWindow(dpy, hidden);
    Window inner_frame = window(frame, NO_HINTS);
    Window deep = window(inner_frame);
    window(frame); // a later client loses to the deeper, earlier one
    XSync(dpy, False);
    EXPECT_EQ(find_client(dpy, frame, wm_state), deep);
    EXPECT_EQ(find_client(dpy, inner_frame, wm_state), deep);
    Window empty = window(top, NO_HINTS);
    XSync(dpy, False);
    EXPECT_EQ(find_client(dpy, empty, wm_state), 0u);
}

TEST_F(XClients, ListInStackingOrderWithNamesAndLimit) {
    Window frame = window(top, NO_HINTS);
    Window a = window(frame, 1, "Alpha");
    window(top, 1); // a client without a name is left out
    Window b = window(top, 1, "Beta & co");
    Window c = window(top, 1, "Gamma");
    // A UTF-8 name comes out as UTF-8 for the toolkit.
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const char *cafe = "Caf\xc3\xa9";
    XChangeProperty(dpy, c, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(cafe), strlen(cafe));
    window(top, 0, "No input");
    XRaiseWindow(dpy, frame); // the frame and its client go on top
    XSync(dpy, False);

    std::vector<XClient> out;
    ASSERT_EQ(list_clients(dpy, top, 63, out), 3);
    EXPECT_EQ(out[0].window, b);
    EXPECT_EQ(out[0].name, "Beta & co");
    EXPECT_EQ(out[1].window, c);
    EXPECT_EQ(out[1].name, cafe);
    EXPECT_EQ(out[2].window, a);
    EXPECT_EQ(out[2].name, "Alpha");

    ASSERT_EQ(list_clients(dpy, top, 2, out), 2);
    EXPECT_EQ(out[1].window, c);
}

TEST_F(XClients, WindowsThatAreGoneAreNoClients) {
    Window w = window(top, 1, "Gone");
    XSync(dpy, False);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    XErrorHandler old = XSetErrorHandler(count_error);
    x_errors = 0;
    EXPECT_FALSE(is_client_window(dpy, w, wm_state));
    EXPECT_EQ(find_client(dpy, w, wm_state), 0u);
    XSync(dpy, False);
    XSetErrorHandler(old);
    EXPECT_GT(x_errors, 0);

    // list_clients traps the errors itself and leaves the caller's handler.
    std::vector<XClient> out;
    EXPECT_EQ(list_clients(dpy, w, 63, out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(XSetErrorHandler(old), old);
}

} // namespace
