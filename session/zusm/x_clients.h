/* x_clients.h - finding the running X clients and their names (Xlib only). */
#ifndef ZUSM_X_CLIENTS_H
#define ZUSM_X_CLIENTS_H

#include <X11/Xlib.h>
#include <string>
#include <vector>

struct XClient {
    Window window;
    std::string name; // first string of its WM_NAME
};

/* True when w is a client window: its WM_STATE (type wm_state) is absent or
 * says NormalState or IconicState, it is an InputOutput window that is
 * viewable, and its WM hints ask for input.  A window that cannot be read
 * (it may have vanished) is not a client.  Call with X errors trapped
 * (list_clients does). */
bool is_client_window(Display *dpy, Window w, Atom wm_state);

/* w itself when it is a client, else the first client found depth-first
 * among its descendants; 0 when there is none or a query fails. */
Window find_client(Display *dpy, Window w, Atom wm_state);

/* Replaces out by the clients under the root window's children, in
 * stacking order (bottom first), at most max of them; clients whose name
 * cannot be read or converted are left out.  X errors during the search
 * (windows that vanish) are trapped and make that window count as none.
 * Every reply is freed.  Returns the number of clients, or -1 when the root
 * window cannot be queried (out is then empty). */
int list_clients(Display *dpy, Window root, int max, std::vector<XClient> &out);

/* Raises w on the display. */
void raise_window(Display *dpy, Window w);

/* Puts w (or the child of root that holds it, a window manager's frame)
 * over every other window on screen, and then menus (children of root) over
 * it, raising what is out of place as restack_under_menus says.  A window
 * manager raises w later than asked; the restack it makes then shows up
 * as a ConfigureNotify on root, when another call puts the menus back.
 * X errors trapped, as windows may vanish. */
void keep_under_menus(Display *dpy, Window root, Window w, const std::vector<Window> &menus);

#endif
