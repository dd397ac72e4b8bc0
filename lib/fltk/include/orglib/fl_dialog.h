// fl_dialog.h - the device's dialogs: a question, a message, an alert and a
// text input, in place of the toolkit's own, which open far wider than the
// screen. Each opens the screen's width inside the work area (device.h),
// wraps its text at the programs' text size and keeps its buttons and its
// input field on the screen. Texts are UTF-8 and shown as they stand:
// never read as a format, '@' drawn as '@'.
//
// Each call builds its window, shows it modal and runs the event loop
// until it is answered (timers and descriptor callbacks keep running
// meanwhile), then deletes it. Escape, or closing the window, is the
// answer of button 0 (no, cancel, close); Return presses the default
// button (button 1 when given, else button 0; OK of an input).
//
// Layout: the text at the top, the input under it, the buttons in the
// bottom row, 48x20 each (wider for a longer label), 4 pixels from the
// edges and apart, button 0 rightmost. The window is as high as its text
// needs and centred in the work area; text beyond its height is cut.
#pragma once

#include <string>

// A question with up to three buttons, b0 rightmost; b1 and b2 may be
// NULL. Gives the number of the button pressed: 0, 1 or 2.
int dialog_choice(const char *text, const char *b0, const char *b1, const char *b2);

// A yes/no question ("No" is button 0, "Yes" button 1). Gives 1 for yes,
// 0 for no.
int dialog_ask(const char *text);

// A message and an alert with one "Close" button.
void dialog_message(const char *text);
void dialog_alert(const char *text);

// A text input under prompt, holding value (NULL: empty), with "Cancel"
// and "OK". Gives the text on OK, NULL on Cancel. The text stays valid
// until the next dialog_input or dialog_password.
const char *dialog_input(const char *prompt, const char *value);
// The same with a secret input that shows no characters.
const char *dialog_password(const char *prompt, const char *value);

// text broken into lines no wider than width pixels in the dialogs' font
// (FL_HELVETICA at size), at blanks where it can and inside a word longer
// than a line; '\n' ends a line as it does. Needs the display open.
std::string dialog_wrap(const char *text, int size, int width);
