// x11_fixture.h - helpers for FLTK window tests on the private Xvfb
// display: show a window and wait for it, send taps through the toolkit's
// event dispatch or as real X events with xdotool, read back pixels.
//
// In a component's CMakeLists:
//   organiser_x11_gtest(mything_widgets_test FLTK
//     SOURCES tests/widgets_test.cpp LIBS mything)
// links these helpers and the display guard (x11_guard.h), and runs the
// test on an Xvfb of its own with the leak suppressions of the toolkit.
// Without FLTK only the guard is linked (tests of plain Xlib code).
#pragma once

#include <FL/Fl_Window.H>

#include "x11_guard.h"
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
