/* wm_delete.cpp - sends a window the close request that window managers send
 * (WM_PROTOCOLS / WM_DELETE_WINDOW).  Usage: zusm_wm_delete <window id> */
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zusm_wm_delete <window id>\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    Window w = strtoul(argv[1], nullptr, 0);
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}
