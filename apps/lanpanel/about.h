// about.h - the about button's cycle of eight labels.
#pragma once

// The label text the button gets at a press in *state (0..7), and advances
// *state; a state outside 0..7 counts as 0. Returns a static text.
const char *about_next(unsigned char *state);

extern const char ABOUT_START_LABEL[]; // "V 1.0 " (with a blank)
