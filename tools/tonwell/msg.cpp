// Message helper of tonwell.
#include "msg.h"

#include <errno.h>
#include <stdarg.h>
#include <string.h>

// Formats messages onto a given stream; complain_errno() reads errno, so call it right after the
// failure.
void complain(FILE *err, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(err, fmt, ap);
    va_end(ap);
}

void complain_errno(FILE *err, const char *what) {
    fprintf(err, "%s: %s\n", what, strerror(errno));
}
