// Message helper of dozewatch: standard error, and syslog once it is open.
#include "msg.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>

// Sends messages to standard error and, once msg_open_log has set this flag, lets fail_errno and
// note write to syslog too.
static bool log_open;

void msg_open_log(void) {
    openlog("dozewatch", LOG_PID, LOG_DAEMON);
    log_open = true;
}

void say(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void fail_errno(const char *what) {
    // Saved first, because perror may change errno before the syslog line needs it.
    int e = errno;
    perror(what);
    if (log_open) syslog(LOG_ERR, "%s: %s", what, strerror(e));
}

void note(int prio, const char *fmt, ...) {
    if (!log_open) return;
    va_list ap;
    va_start(ap, fmt);
    vsyslog(prio, fmt, ap);
    va_end(ap);
}
