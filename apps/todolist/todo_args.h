// todo_args.h - the command line of todolist, as the argument callback reads it. No
// toolkit calls.
#pragma once

#include <cstdint>

enum TodoCommand {
    TODO_FIND,    // --find OUTFILE TEXT: append the matching items to OUTFILE
    TODO_IMPORT,  // --import FILE: store the file's VTODO objects
    TODO_REFRESH, // --refresh ...: reload the window if there is one
    TODO_SHOW,    // anything else: show the window, argv[1] the key to select
};

// True when arg begins with option, compared ignoring case over the
// option's own length ("--FINDX" is "--find").
bool option_is(const char *arg, const char *option);

// What a command line asks for, tested in the order find (at least four
// words), import (exactly three), refresh (at least two), show.
TodoCommand todo_command(int argc, char **argv);

// The decimal item key of text; 0 when text is NULL, empty or not a number.
int32_t key_of_text(const char *text);
