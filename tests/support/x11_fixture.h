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

#include <string>
#include <vector>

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
// Pointer steps through the X server (XTest, by xdotool), screen
// coordinates; each returns at once, so a nested loop (a pop-up menu) can
// be driven from a timeout. Returns the command's status (0: sent).
int xdo_move(int x, int y);
int xdo_press(int x, int y);   // moves there, then presses button 1
int xdo_release(int x, int y); // moves there, then releases button 1
// Presses button 1 at screen position (x, y) on a window of another
// client laid over the screen, which closes its connection on the press
// (as a program that ends on a tap does), then releases it at the same
// place: the release alone reaches the window below. The loop runs for
// about 0.3 seconds afterwards. Returns 0 when both were sent.
int foreign_press_then_release(int x, int y);
// Colour of a screen pixel as 0xRRGGBB, as the X server shows it (menus
// and other windows on top included).
unsigned screen_pixel(int x, int y);
// Colour of a window pixel as 0xRRGGBB.
unsigned pixel(Fl_Window *win, int x, int y);
// Where a black label is drawn in a window rectangle: the first and last
// columns (window x) holding a pixel near black, and how many such pixels
// there are (0: none, left and right then -1). Grey frames and arrows do
// not count.
struct Label_Ink {
    int count = 0, left = -1, right = -1;
};
Label_Ink label_ink(Fl_Window *win, int x, int y, int w, int h);
// The labels of win's widgets (win's own not) that are wider than their
// room (orglib/fl_fit.h label_room), each as "label: width > room",
// hidden widgets too.
std::vector<std::string> cut_labels(Fl_Window *win);
// 0xRRGGBB of an FLTK colour index.
unsigned rgb_of(Fl_Color c);

// A rectangle on the screen, as the X server places it.
struct Screen_Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool inside(int screen_w, int screen_h) const {
        return x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h;
    }
};

// The window's place on the screen and its size as the X server has them
// (all 0 when it has no X window), and whether the server shows it
// (mapped, with its parents).
Screen_Rect screen_rect_of(Fl_Window *win);
bool viewable(Fl_Window *win);

// What answer_dialog() saw of the modal dialog it answered: the window's
// place and size as the X server reports them (XGetWindowAttributes,
// XTranslateCoordinates), its buttons' places on the screen, the labels
// of its boxes and why it could not answer (empty when it did).
struct Dialog_Seen {
    bool shown = false;
    Screen_Rect window;
    std::vector<Screen_Rect> buttons;
    std::vector<std::string> button_labels;
    bool has_input = false;
    Screen_Rect input;
    std::string text;
    std::string fault;
    // The window, each button and the input lie inside screen_w x screen_h.
    bool inside(int screen_w, int screen_h) const;
};

// How to answer: click the button labelled click (XTest press and release
// at its place on the screen, through xdotool), or, when click is NULL,
// press key (xdotool key). typed, when not NULL, is typed into the
// dialog's input first (a click into it, ctrl+a, then the text).
struct Dialog_Answer {
    const char *click;
    const char *key;
    const char *typed;
};

// Arms a timer of the event loop: once a modal window is mapped (within
// 5 s), it records it in *seen and answers it as told. Call it just before
// the code that opens the dialog; that call returns once it is answered.
// A dialog it cannot answer (no such button) is closed as Escape would.
void answer_dialog(const Dialog_Answer &answer, Dialog_Seen *seen);
// The same for dialogs that open one after the other (a message after an
// input): answers[i] answers the i-th, seen gets one entry each.
void answer_dialogs(const std::vector<Dialog_Answer> &answers, std::vector<Dialog_Seen> *seen);
