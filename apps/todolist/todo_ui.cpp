// Dialog helpers of the to-do windows.
#include "todo_ui.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Pack.H>
#include <orglib/fl_dialog.h>
#include <zivu/window.h>

#include "alert.h"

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

Zivu_Bar *begin_bar() {
    Zivu_Bar *bar = new Zivu_Bar(160, 16);
    bar->setting(0);
    Fl_Pack *pack = new Fl_Pack(0, 0, 160, 16);
    pack->type(Fl_Pack::HORIZONTAL);
    return bar;
}

void end_bar(Zivu_Bar *bar) {
    if (Fl_Group *pack = Fl_Group::current()) pack->end();
    bar->end();
}

Fl_Button *bar_button(const char *label, Fl_Callback *cb, void *data) {
    Fl_Button *b = new Fl_Button(0, 0, 32, 16, label);
    b->labelsize(10);
    b->callback(cb, data);
    return b;
}

Fl_Menu_Button *bar_menu(const char *label, int w) {
    Fl_Menu_Button *m = new Fl_Menu_Button(0, 0, w, 16, label);
    m->labelsize(10);
    m->textsize(10);
    return m;
}
