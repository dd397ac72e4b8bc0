// about.h - the about box.
#ifndef HARBEL_ABOUT_H
#define HARBEL_ABOUT_H

// Shows a small modal window with the program's title and a line
// "Version <version>", and an OK button; returns when the user presses OK
// or closes the window. Both texts are shown literally ('@' and '%' are
// not interpreted); NULL counts as empty. Needs a display.
void about_box(const char *title, const char *version);

#endif
