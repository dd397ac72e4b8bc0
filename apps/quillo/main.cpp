// main.cpp - quillo: the mail client - four folders under ~/quillo, mail received
// through fetchmail and sent over SMTP.
#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Window.H>

#include <orglib/msg.h>

#include "mailui.h"
#include "receive.h"

static void close_main(Fl_Widget *, void *) {
    exit(0);
}

int main(int argc, char **argv) {
    msg_name("quillo");
    MailUI *ui = &mail_ui;
    Fl_Window *win = make_main_window(ui);
    win->callback(close_main);
    win->show(argc, argv);
    std::string path = config_path();
    if (read_config(path.c_str(), &ui->config) != 0) {
        config_defaults(&ui->config);
        write_config(path.c_str(), ui->config);
    }
    static int widths[] = {70, 70, 0};
    ui->list->column_widths(widths);
    // A retrieval killed after its mail went in leaves ~/.tmpmail and a
    // stale index; neither may outlive the next start.
    finish_import();
    load_list(ui, "Inbox");
    return Fl::run();
}
