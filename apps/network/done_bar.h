// done_bar.h - the bottom bar of the log view and the module dialog: a
// "Done" button, an empty box and the pager of the window's list.
#pragma once

#include <FL/Fl_Widget.H>

class Pager_Target;
class Zivu_Window;

// Builds the bar, fills it, and attaches it to win (which must have ended
// its client area). done runs with data when "Done" is pressed; the pager
// pages target.
void build_done_bar(Zivu_Window *win, Pager_Target *target, Fl_Callback *done, void *data);
