// fl_text.h - the FLTK helpers every window of the programs shares: waiting
// for a redraw, and showing the 8-bit text of the data files with a toolkit
// that draws UTF-8 and reads '@', '/', '&' and '_' as commands.
#pragma once

#include <FL/Enumerations.H>
#include <string>

class Fl_Window;

// Runs non-blocking steps of the event loop while window has damage
// pending, so that a changed label is on the screen before blocking work
// starts. Returns at once when the window is hidden or NULL.
void wait_redrawn(Fl_Window *window);

// The Latin-1 bytes of text as UTF-8, for drawing only; stored text stays
// 8-bit. Bytes below 0x80 come out as they are.
std::string latin1_to_utf8(const std::string &text);

// The UTF-8 text of an input as the 8-bit Latin-1 that the data files hold:
// the inverse of latin1_to_utf8. A character beyond Latin-1 becomes '?';
// a byte that is not part of a valid UTF-8 sequence is kept as it is (it
// already is 8-bit text).
std::string utf8_to_latin1(const std::string &text);

// A browser line that shows text literally: "@." ends the format prefix, so
// a leading '@' of the text is drawn, not read as a format code. The text
// is converted as latin1_to_utf8 does.
std::string browser_line(const std::string &text);

// text for Fl_Menu_::add() that shows as it is and makes one entry, not a
// submenu or a shortcut: '/', '_' and the backslash itself get a backslash, '&' is doubled.
std::string menu_label_escape(const std::string &text);

// The inverse of menu_label_escape() for a label read back from a menu.
std::string menu_label_unescape(const std::string &label);

// text as the label of an Fl_Menu_Item filled in directly (a table, not
// add()), where only '&' means something (a shortcut mark): '&' doubled.
// With plain_label() as its label type nothing else is read.
std::string item_label_escape(const std::string &text);

// The inverse of item_label_escape(): "&&" back to "&".
std::string item_label_unescape(const std::string &label);

// A label type drawn like FL_NORMAL_LABEL but without '@' symbols, for
// labels that show names and user text. It is FL_FREE_LABELTYPE, set up at
// the first call; programs using it leave that number to it.
Fl_Labeltype plain_label();
