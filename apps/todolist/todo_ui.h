// todo_ui.h - small helpers the to-do windows share: questions and messages that show
// user text literally, and the store's alerts in a dialog.
#pragma once

#include <string>

// format with its first "%s" replaced by arg; nothing else of either is
// read as a format.
std::string fill_text(const char *format, const std::string &arg);

// The yes/no question with text shown literally; true for yes.
bool ask_yes(const std::string &text);

// A message dialog showing text literally.
void show_message(const std::string &text);

// Sends the store's alerts to the device's alert dialog from now on.
void install_alert_dialog();
