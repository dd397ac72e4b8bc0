/* message.cpp - every message of zusm goes through here. */
#include "message.h"

#include <cstdarg>
#include <cstdio>

void zusm_message(const char *format, ...) {
    // One fprintf per message keeps the prefix and the text together when
    // children write to the same standard error.
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    fprintf(stderr, "zusm: %s", text);
    fflush(stderr); // a child may _exit right after
}
