/* bell.cpp - the button click on the X keyboard bell. */
#include "bell.h"

#include <FL/Fl.H>
#include <FL/x.H>

void click_bell(void) {
    fl_open_display();
    XKeyboardControl control;
    control.bell_pitch = 440;
    control.bell_duration = 5;
    XChangeKeyboardControl(fl_display, KBBellPitch | KBBellDuration, &control);
    XBell(fl_display, 100);
    XFlush(fl_display);
}
