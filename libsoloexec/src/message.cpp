/* message.cpp - the library's messages, all on standard error. */
#include "soloexec_internal.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>

/* Callers report errno after a message (the tool's last line names the
 * reason of the failed step), so writing one must not change it. */
void say(const char *format, ...) {
    int saved = errno;
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    errno = saved;
}

void say_refused(const char *func, const char *path) {
    say("soloexec: %s: refusing %s: not a regular file owned by this user\n", func, path);
}
