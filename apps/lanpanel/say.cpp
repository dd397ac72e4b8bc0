// say.cpp - progress and status lines on standard output, flushed at once.
#include "say.h"

#include <cstdarg>
#include <cstdio>

void lan_say(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stdout, fmt, ap);
    va_end(ap);
    fflush(stdout);
}
