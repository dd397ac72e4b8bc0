// msg.cpp - message format and sinks.
#include <orglib/msg.h>

#include <cerrno>
#include <cstring>
#include <string>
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
    // unknown command shown byte by byte) must not lose its end.
    std::string buf(256, '\0');
    va_list again;
    va_copy(again, ap);
    int len = vsnprintf(&buf[0], buf.size(), fmt, ap);
    if (len >= (int)buf.size()) {
        buf.resize((size_t)len + 1);
        vsnprintf(&buf[0], buf.size(), fmt, again);
    }
    va_end(again);
    buf.resize(len > 0 ? (size_t)len : 0);
    if (!buf.empty() && buf.back() == '\n') buf.pop_back();
    const char *text = buf.c_str();
    // One fprintf, so that two processes sharing a terminal do not mix
    // halves of their lines.
    std::string line;
    if (named && msg_prog) line = std::string(msg_prog) + ": ";
    line += text;
    if (err) line += std::string(": ") + strerror(err);
    FILE *out = msg_out ? msg_out : stderr;
    fprintf(out, "%s\n", line.c_str());
    fflush(out);
    if (msg_to_syslog) syslog(LOG_ERR, err ? "%s: %s" : "%s%s", text, err ? strerror(err) : "");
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
