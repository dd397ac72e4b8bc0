// bar.h - building the bottom button bar of a PDA window (window.h): the bar with
// its horizontal pack of 16-pixel-high buttons, menu buttons and boxes side
// by side, the harbel pager last; sizes from orglib/device.h.
//
//   Zivu_Bar *bar = zivu_bar_begin();          // after the client area ended
//   zivu_bar_button(_("Done"), cb_done, data);
//   zivu_bar_menu(_("Menu"));
//   zivu_bar_space(zivu_bar_room(2));          // what two buttons and the pager leave
//   attach_pager(new pager(0, 0), target);
//   zivu_bar_end(window, bar);                 // ends the bar, attaches it at the bottom
#ifndef ZIVU_BAR_H
#define ZIVU_BAR_H

#include <FL/Fl_Widget.H>
#include <orglib/device.h>

class Fl_Box;
class Fl_Button;
class Fl_Menu_Button;
class Zivu_Bar;
class Zivu_Window;

// A bar as wide as the device's window (setting 0) holding a horizontal
// pack; both are current until zivu_bar_end. Returns the bar.
Zivu_Bar *zivu_bar_begin();

// Ends the pack and the bar begun last and attaches the bar to the bottom
// of window (the current group becomes the window's parent).
void zivu_bar_end(Zivu_Window *window, Zivu_Bar *bar);

// A bar button (label size 10, smaller down to 8 when the label would be
// cut: orglib/fl_fit.h) with its callback.
Fl_Button *zivu_bar_button(const char *label, Fl_Callback *cb, void *data);

// A bar menu button (a Fit_Menu_Button, orglib/fl_fit.h; label and text
// size 10, the label smaller down to 8 when it would be cut), w pixels
// wide. A label set later is fitted by its caller (fit_label(m, 10)).
Fl_Menu_Button *zivu_bar_menu(const char *label, int w = DEVICE_BUTTON_W);

// An empty box of the bar, w pixels wide.
Fl_Box *zivu_bar_space(int w);

// The width of the bar that the given number of bar buttons and the pager
// leave free.
int zivu_bar_room(int buttons);

// A label on the white client area: a flat white box with its text (size
// 10, smaller down to 8 when it would be cut) on the left inside it.
Fl_Box *zivu_label(int x, int y, int w, int h, const char *text);

#endif
