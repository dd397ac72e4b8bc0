// msg.h - the one place where a program's messages get their format.
//
// A program names itself once with msg_name(); every message is then
// "name: text\n" on standard error. A program whose texts are given as
// plain lines (no name in front) calls msg_name(NULL). A daemon whose
// standard error goes nowhere calls msg_syslog(), after which messages go
// to syslog as well. The texts themselves stay with each program.
#pragma once

#include <cstdarg>
#include <cstdio>

// Sets the name put in front of each message; NULL or "" puts none.
// The string is not copied: pass a literal or something that lives.
void msg_name(const char *name);

// Opens syslog with the message name as ident, LOG_PID and the given
// facility (LOG_DAEMON for the daemons); from now on msg_error() and
// msg_perror() also log at LOG_ERR and msg_log() logs at all.
void msg_syslog(int facility);

// Sends messages to out instead of standard error (tests; NULL restores
// standard error). Returns the previous stream.
FILE *msg_stream(FILE *out);

// "name: text\n". A trailing newline in the text is not doubled; a text of
// any length is written whole.
void msg_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// "name: text: <strerror(errno)>\n"; errno is left as it was.
void msg_perror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// As msg_perror() with an explicit error number.
void msg_errno(int err, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// "text\n" and "text: <strerror(errno)>\n" without the name in front: the
// plain texts of a program that names its other messages. errno is left
// as it was.
void msg_plain(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void msg_plain_perror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// syslog() at priority prio once msg_syslog() was called; nothing before.
void msg_log(int prio, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The va_list form every call above goes through; err 0 adds no error text.
void msg_verror(int err, const char *fmt, va_list ap);
