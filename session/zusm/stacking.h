/* stacking.h - where the launch notice must go among the screen's windows.
 * No X calls here: the decision is made on a list the caller read. */
#ifndef ZUSM_STACKING_H
#define ZUSM_STACKING_H

#include <vector>

typedef unsigned long StackId; // an X window id

struct StackedWindow {
    StackId id;
    bool viewable;
    bool override_redirect;
    bool holds_windows; // has child windows (a window manager's frame does)
};

struct Restack {
    bool raise_top;   // top must be raised
    bool raise_menus; // the menus must be raised (bottom first) after it
};

/* From the root's children, bottom first: whether top (one of them) must be
 * raised to lie over every other window on screen, and whether menus (ids
 * of children too) must be raised again over it.  Left out of "every other
 * window": the menus, windows not viewable, and override-redirect windows
 * that hold no window (other programs' menus and tooltips); a window
 * manager's frames count however they are flagged.  Nothing to do when top
 * is not among the children. */
Restack restack_under_menus(const std::vector<StackedWindow> &children, StackId top,
                            const std::vector<StackId> &menus);

#endif
