// todo_args.cpp - the command line of todolist.
#include "todo_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Picks a command from the word count and the start of argv[1], and turns key text into a number
// that fits int32_t.
bool option_is(const char *arg, const char *option) {
    return arg && strncasecmp(arg, option, strlen(option)) == 0;
}

TodoCommand todo_command(int argc, char **argv) {
    if (argc >= 4 && option_is(argv[1], "--find")) return TODO_FIND;
    if (argc == 3 && option_is(argv[1], "--import")) return TODO_IMPORT;
    if (argc >= 2 && option_is(argv[1], "--refresh")) return TODO_REFRESH;
    return TODO_SHOW;
}

int32_t key_of_text(const char *text) {
    if (!text || !*text) return 0;
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    // end == text means no digits were read; text after the digits is accepted, so "12abc" gives
    // 12.
    if (end == text || errno || v < INT32_MIN || v > INT32_MAX) return 0;
    return (int32_t)v;
}
