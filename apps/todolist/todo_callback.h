// todo_callback.h - the argument callback of todolist, run with the program's own command
// line and with every command line a later start hands over.
#pragma once

class TodoApp;

// --find OUTFILE TEXT, --import FILE, --refresh, or a key / nothing to
// show the main window (created on the first such call). Returns 0.
int todo_arg_callback(int argc, char **argv, void *data);

// The exit status the last command line asks for: 1 after an --import
// that stored nothing from a file that could not be read or parsed, else 0.
int todo_command_status();

// The main window, NULL until a call created it.
TodoApp *todo_main_window();
