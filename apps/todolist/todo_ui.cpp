// Dialog helpers of the to-do windows.
#include "todo_ui.h"

#include <FL/fl_ask.H>

#include "alert.h"

std::string fill_text(const char *format, const std::string &arg) {
    std::string f = format;
    size_t at = f.find("%s");
    if (at == std::string::npos) return f;
    return f.substr(0, at) + arg + f.substr(at + 2);
}

bool ask_yes(const std::string &text) {
    return fl_choice("%s", fl_no, fl_yes, 0, text.c_str()) == 1;
}

void show_message(const std::string &text) {
    fl_message("%s", text.c_str());
}

static void alert_dialog(const char *text) {
    fl_alert("%s", text);
}

void install_alert_dialog() {
    todo_set_alert_handler(alert_dialog);
}
