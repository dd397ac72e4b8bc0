/*
 * Writes messages to standard error through stdio, building no std::string, so memory_handler can
 * report through fatal when allocation fails.
 */
#include "message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void report(const char *text) {
    fputs(text, stderr);
}

void report_errno(const char *what, const char *path, int err) {
    fprintf(stderr, "%s %s: %s\n", what, path, strerror(err));
}

void fatal(const char *text) {
    fputs(text, stderr);
    exit(1);
}

void memory_handler() {
    fatal("Memory problem!\n");
}
