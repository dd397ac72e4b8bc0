// todo_callback.cpp - the argument callback.
#include "todo_callback.h"

#include <cstdio>

#include <orglib/msg.h>

#include "alert.h"
#include "find.h"
#include "todo_app.h"
#include "todo_args.h"
#include "todo_ui.h"
#include "vtodo.h"

static TodoApp *main_window = nullptr;
static int command_status = 0;

int todo_command_status() {
    return command_status;
}

TodoApp *todo_main_window() {
    return main_window;
}

int todo_arg_callback(int argc, char **argv, void *) {
    command_status = 0;
    switch (todo_command(argc, argv)) {
    case TODO_FIND: {
        FILE *out = fopen(argv[2], "a");
        if (!out) {
            msg_perror("fopen");
            return 0;
        }
        find_items(argv[3], out);
        fclose(out);
        return 0;
    }
    case TODO_IMPORT: {
        // Without a window (a first start) the store's alerts go to
        // standard error beside the library's messages.
        if (!main_window) todo_set_alert_handler(nullptr);
        command_status = import_vcalendar(argv[2]);
        if (!main_window) install_alert_dialog();
        if (main_window) main_window->refresh("");
        return 0;
    }
    case TODO_REFRESH:
        if (main_window) main_window->refresh("");
        return 0;
    case TODO_SHOW:
        if (!main_window) main_window = new TodoApp;
        if (argc >= 2) main_window->refresh(argv[1]);
        main_window->show();
        return 0;
    }
    return 0;
}
