// own_press.h - for widgets that act on a drag or release only when they
// took its press: a release that a press elsewhere left behind (another
// window's, closed on it) does nothing. A release whose press went to
// another program's window never reaches a widget: the tap filter of
// orglib/fl_taps.h drops it for the whole program; this is the same
// within one program, widget by widget.
#ifndef HARBEL_OWN_PRESS_H
#define HARBEL_OWN_PRESS_H

#include <FL/Enumerations.H>

struct Own_Press {
    bool pressed = false;
    // Before the widget handles event: false for a drag or release whose
    // press the widget did not take, which it then drops.
    bool admit(int event) {
        if (event == FL_PUSH) pressed = true; // a nested loop may release
        if (event == FL_DRAG) return pressed;
        if (event != FL_RELEASE) return true;
        bool mine = pressed;
        pressed = false;
        return mine;
    }
    // After the widget handled FL_PUSH, with its result.
    void handled(int event, int result) {
        if (event == FL_PUSH && !result) pressed = false;
    }
};

#endif
