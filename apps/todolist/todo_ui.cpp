// todo_ui.cpp - dialog helpers of the to-do windows.
#include "todo_ui.h"

#include <orglib/fl_dialog.h>

#include "alert.h"

// Wraps the toolkit's dialogs and bar widgets. Dialog text goes in as the argument of a fixed
// "%s", so percent signs in it stay literal; widgets made between begin_bar and end_bar land in
// the pack because it is the current group.
std::string fill_text(const char *format, const std::string &arg) {
    std::string f = format;
    size_t at = f.find("%s");
    if (at == std::string::npos) return f;
    return f.substr(0, at) + arg + f.substr(at + 2);
}

bool ask_yes(const std::string &text) {
    return dialog_ask(text.c_str()) == 1;
}

void show_message(const std::string &text) {
    dialog_message(text.c_str());
}

static void alert_dialog(const char *text) {
    dialog_alert(text);
}

void install_alert_dialog() {
    todo_set_alert_handler(alert_dialog);
}
