// Helpers for widget tests on the private Xvfb display: show a window and
// wait for it, send taps through the toolkit's event dispatch, or as real
// X events with xdotool, and read back pixels.
#ifndef HARBEL_TEST_X11_FIXTURE_H
#define HARBEL_TEST_X11_FIXTURE_H

#include <FL/Fl_Window.H>

// Why the display is not this run's private Xvfb, or NULL when it is. The
// fixture checks it before the first test and exits with status 2 when
// it is not NULL.
const char *private_display_refusal();
// Shows the window at the screen's top-left and waits until it is drawn.
void show_and_wait(Fl_Window *win);
// Runs the event loop for about secs seconds.
void pump(double secs);
// A tap (push and release of button 1) at window coordinates, dispatched
// by Fl::handle as the event loop would.
void tap(Fl_Window *win, int x, int y);
void press(Fl_Window *win, int x, int y);
void release(Fl_Window *win, int x, int y);
// A real click at window coordinates through the X server (xdotool); the
// loop runs until done() is true or 3 seconds pass. Returns done().
bool xdo_click(Fl_Window *win, int x, int y, bool (*done)(void *), void *arg);
// Sends keys through the X server (xdotool key ...), then pumps until done.
bool xdo_keys(const char *keys, bool (*done)(void *), void *arg);
// Colour of a window pixel as 0xRRGGBB.
unsigned pixel(Fl_Window *win, int x, int y);
// 0xRRGGBB of an FLTK colour index.
unsigned rgb_of(Fl_Color c);

#endif
