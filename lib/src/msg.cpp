// msg.cpp - message format and sinks.
#include <orglib/msg.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <syslog.h>

static const char *msg_prog;
static FILE *msg_out;
static bool msg_to_syslog;

void msg_name(const char *name) {
    msg_prog = (name && *name) ? name : nullptr;
}

void msg_syslog(int facility) {
    openlog(msg_prog, LOG_PID, facility);
    msg_to_syslog = true;
}

FILE *msg_stream(FILE *out) {
    FILE *old = msg_out ? msg_out : stderr;
    msg_out = out;
    return old;
}

static void emit(bool named, int err, const char *fmt, va_list ap) {
    // Formatted whole, however long: a message that quotes its input (an
    // unknown command shown byte by byte) must not lose its end. Plain C
    // calls only, so that a C tool that reports through here does not load
    // the C++ library for it.
    char small[256];
    char *text = small;
    va_list again;
    va_copy(again, ap);
    int len = vsnprintf(small, sizeof small, fmt, ap);
    if (len < 0) {
        len = 0;
        small[0] = '\0';
    } else if ((size_t)len >= sizeof small) {
        char *big = (char *)malloc((size_t)len + 1);
        if (big) {
            vsnprintf(big, (size_t)len + 1, fmt, again);
            text = big;
        } else {
            len = (int)sizeof small - 1; // keep what fitted
        }
    }
    va_end(again);
    if (len > 0 && text[len - 1] == '\n') text[--len] = '\0';
    const char *name = named && msg_prog ? msg_prog : "";
    const char *name_sep = *name ? ": " : "";
    const char *err_sep = err ? ": " : "";
    const char *err_text = err ? strerror(err) : "";
    // One fprintf, so that two processes sharing a terminal do not mix
    // halves of their lines.
    FILE *out = msg_out ? msg_out : stderr;
    fprintf(out, "%s%s%s%s%s\n", name, name_sep, text, err_sep, err_text);
    fflush(out);
    if (msg_to_syslog) syslog(LOG_ERR, "%s%s%s", text, err_sep, err_text);
    if (text != small) free(text);
}

void msg_verror(int err, const char *fmt, va_list ap) {
    emit(true, err, fmt, ap);
}

void msg_plain(const char *fmt, ...) {
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    emit(false, 0, fmt, ap);
    va_end(ap);
    errno = e;
}

void msg_plain_perror(const char *fmt, ...) {
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    emit(false, e, fmt, ap);
    va_end(ap);
    errno = e;
}

void msg_error(const char *fmt, ...) {
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    msg_verror(0, fmt, ap);
    va_end(ap);
    errno = e;
}

void msg_perror(const char *fmt, ...) {
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    msg_verror(e, fmt, ap);
    va_end(ap);
    errno = e;
}

void msg_errno(int err, const char *fmt, ...) {
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    msg_verror(err, fmt, ap);
    va_end(ap);
    errno = e;
}

void msg_log(int prio, const char *fmt, ...) {
    if (!msg_to_syslog) return;
    int e = errno;
    va_list ap;
    va_start(ap, fmt);
    vsyslog(prio, fmt, ap);
    va_end(ap);
    errno = e;
}
