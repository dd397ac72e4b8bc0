// alert.h - the store's alerts. The store runs inside the toolkit program but must
// not depend on the toolkit, so it hands each finished alert text to a
// function the program installs (one that shows it in the alert dialog).
#pragma once

typedef void (*TodoAlertHandler)(const char *text);

// Installs handler for every later alert; NULL restores the default, which
// writes the text to standard error.
void todo_set_alert_handler(TodoAlertHandler handler);

// Shows the alert format with one "%s" filled by arg. The format is one of
// the store's own texts, looked up in the "tarsel" message catalogue first.
void todo_alert(const char *format, const char *arg);
