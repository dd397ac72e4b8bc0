// fl_status.h - the small status window of the beam programs: a plain,
// untitled 140x50 window holding one box that fills it, whose label is the
// status text, centred and wrapped onto more lines where one is too narrow.
#pragma once

class Fl_Window;

// Builds the window with label (the text is copied) and shows it centred
// on the screen, then waits until it is drawn. Returns the window; the
// caller deletes it (status_window_close).
Fl_Window *status_window_open(const char *label);

// Changes the label (copied) and waits until the window shows it. Does
// nothing for NULL.
void status_window_say(Fl_Window *window, const char *label);

// Hides and deletes the window (NULL allowed) and lets the toolkit take
// the window off the screen.
void status_window_close(Fl_Window *window);
