/* x_clients.cpp - the client search behind the "Window" submenu. */
#include "x_clients.h"
#include "stacking.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace {

// Collects the clients below the root window, at most one for each of the root's children.
// list_clients installs trap_error, which ignores X errors because a window can vanish between two
// requests, then has find_client search each child's subtree and window_name read the name of what
// it found. The error handler is shared by the whole process, so the searching functions depend on
// list_clients having set it and on its putting the old one back.
int trap_error(Display *, XErrorEvent *) {
    return 0;
}

// X errors of the queries in its lifetime are dropped: windows may vanish
// between two requests.
struct ErrorTrap {
    Display *dpy;
    XErrorHandler old;
    explicit ErrorTrap(Display *d) : dpy(d) {
        XSync(dpy, False);
        old = XSetErrorHandler(trap_error);
    }
    ~ErrorTrap() {
        // Errors of the queries arrive before the old handler is back.
        XSync(dpy, False);
        XSetErrorHandler(old);
    }
};

// The child of root that holds w; 0 when a query fails.
Window top_level_of(Display *dpy, Window root, Window w) {
    for (;;) {
        Window root_ret, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == root) return w;
        if (!parent) return 0;
        w = parent;
    }
}

bool wm_state_allows(Display *dpy, Window w, Atom wm_state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // WM_STATE holds two 32-bit values; 1024 (in 32-bit units) asks for
    // all of any property without a second round trip
    if (XGetWindowProperty(dpy, w, wm_state, 0, 1024, False, wm_state, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    bool ok;
    if (type == None) {
        ok = true; // no WM_STATE: not managed, may still be a client
    } else {
        // Xlib returns format 32 data as an array of long, even where long has 64 bits. An empty
        // property or one of another type or format gives -1, which matches neither state.
        long state = format == 32 && count > 0 ? reinterpret_cast<long *>(data)[0] : -1;
        ok = state == NormalState || state == IconicState;
    }
    if (data) XFree(data);
    return ok;
}

// First string of the window's name, converted to UTF-8 for FLTK.
bool window_name(Display *dpy, Window w, std::string &name) {
    XTextProperty prop;
    if (!XGetWMName(dpy, w, &prop)) return false;
    char **list = nullptr;
    int n = 0;
    // A positive result counts characters that could not be converted, so a partial conversion is
    // accepted; only negative codes lead to the plain string conversion below.
    bool ok = Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) >= Success && list && n > 0;
    if (!ok) {
        if (list) XFreeStringList(list);
        list = nullptr;
        n = 0;
        ok = XTextPropertyToStringList(&prop, &list, &n) && list && n > 0;
    }
    if (ok) name = list[0];
    if (list) XFreeStringList(list);
    if (prop.value) XFree(prop.value);
    return ok;
}

} // namespace

bool is_client_window(Display *dpy, Window w, Atom wm_state) {
    if (!wm_state_allows(dpy, w, wm_state)) return false;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, w, &attr) || attr.c_class != InputOutput ||
        attr.map_state != IsViewable)
        return false;
    XWMHints *hints = XGetWMHints(dpy, w);
    if (!hints) return false;
    // The input field means something only when InputHint is set, so a window that leaves the hint
    // out is not a client.
    bool input = (hints->flags & InputHint) && hints->input;
    XFree(hints);
    return input;
}

Window find_client(Display *dpy, Window w, Atom wm_state) {
    if (is_client_window(dpy, w, wm_state)) return w;
    Window root_ret, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; i++) found = find_client(dpy, children[i], wm_state);
    if (children) XFree(children);
    return found;
}

int list_clients(Display *dpy, Window root, int max, std::vector<XClient> &out) {
    out.clear();
    ErrorTrap trap(dpy);
    Window root_ret, parent, *children = nullptr;
    unsigned int n = 0;
    int result = -1;
    if (XQueryTree(dpy, root, &root_ret, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && (int)out.size() < max; i++) {
            Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
            Window client = find_client(dpy, children[i], wm_state);
            std::string name;
            if (client && window_name(dpy, client, name)) out.push_back({client, name});
        }
        result = (int)out.size();
    }
    if (children) XFree(children);
    return result;
}

void raise_window(Display *dpy, Window w) {
    XRaiseWindow(dpy, w);
    // XRaiseWindow only queues the request; the flush sends it.
    XFlush(dpy);
}

void keep_under_menus(Display *dpy, Window root, Window w, const std::vector<Window> &menus) {
    ErrorTrap trap(dpy);
    Window top = top_level_of(dpy, root, w);
    Window root_ret, parent, *children = nullptr;
    unsigned int n = 0;
    if (!top || !XQueryTree(dpy, root, &root_ret, &parent, &children, &n)) return;
    std::vector<StackedWindow> stack;
    bool top_seen = false;
    for (unsigned int i = 0; i < n; i++) {
        // Of the windows under top only the menus count, and of top only its
        // place: neither of the others is asked about.
        if (children[i] == top) {
            stack.push_back({top, true, false, false});
            top_seen = true;
            continue;
        }
        if (!top_seen && std::find(menus.begin(), menus.end(), children[i]) == menus.end())
            continue;
        XWindowAttributes attr;
        if (!XGetWindowAttributes(dpy, children[i], &attr)) continue;
        StackedWindow c = {children[i], attr.map_state == IsViewable, attr.override_redirect != 0,
                           false};
        Window *inner = nullptr;
        unsigned int m = 0;
        if (c.viewable && c.override_redirect &&
            XQueryTree(dpy, children[i], &root_ret, &parent, &inner, &m))
            c.holds_windows = m > 0;
        if (inner) XFree(inner);
        stack.push_back(c);
    }
    if (children) XFree(children);
    Restack r = restack_under_menus(stack, top, std::vector<StackId>(menus.begin(), menus.end()));
    if (r.raise_top) XRaiseWindow(dpy, w);
    if (r.raise_menus)
        for (const StackedWindow &c : stack) // bottom first: they keep their order
            if (c.viewable && std::find(menus.begin(), menus.end(), c.id) != menus.end())
                XRaiseWindow(dpy, c.id);
    XFlush(dpy);
}
