// Small helpers the to-do windows share: questions and messages that show
// user text literally, and the store's alerts in a dialog.
#pragma once

#include <string>

#include <FL/Fl_Widget.H>

class Fl_Button;
class Fl_Menu_Button;
class Fl_Pack;
class Zivu_Bar;

// format with its first "%s" replaced by arg; nothing else of either is
// read as a format.
std::string fill_text(const char *format, const std::string &arg);

// The toolkit's yes/no question with text shown literally; true for yes.
bool ask_yes(const std::string &text);

// A message dialog showing text literally.
void show_message(const std::string &text);

// Sends the store's alerts to the device's alert dialog from now on.
void install_alert_dialog();

// The bottom bar of a to-do window: a Zivu bar 160x16 (setting 0) holding a
// horizontal pack, both current until end_bar. Returns the bar.
Zivu_Bar *begin_bar();
// Closes the pack and the bar begun last.
void end_bar(Zivu_Bar *bar);
// A 32x16 bar button (label size 10) with its callback.
Fl_Button *bar_button(const char *label, Fl_Callback *cb, void *data);
// A bar menu button (label and text size 10), w pixels wide.
Fl_Menu_Button *bar_menu(const char *label, int w = 32);
