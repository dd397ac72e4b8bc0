// alert.cpp - the store's alerts, behind a handler the program installs.
#include "alert.h"

#include <cstdio>
#include <libintl.h>
#include <string>

#include <orglib/msg.h>

static void alert_to_stderr(const char *text) {
    // Passed as an argument, so a percent sign in the text stays text.
    msg_error("%s", text);
}

static TodoAlertHandler alert_handler = alert_to_stderr;

void todo_set_alert_handler(TodoAlertHandler handler) {
    alert_handler = handler ? handler : alert_to_stderr;
}

void todo_alert(const char *format, const char *arg) {
    const char *f = dgettext("tarsel", format);
    // The first pass only measures: "abc" gives n = 3, the buffer takes 4 with the terminator, and
    // resize drops that again.
    int n = snprintf(nullptr, 0, f, arg);
    if (n < 0) return;
    std::string text(n + 1, '\0');
    snprintf(&text[0], text.size(), f, arg);
    text.resize(n);
    alert_handler(text.c_str());
}
