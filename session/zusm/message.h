/* message.h - zusm's one message helper. */
#ifndef ZUSM_MESSAGE_H
#define ZUSM_MESSAGE_H

/* Writes "zusm: " and the formatted text to standard error.  The caller's
 * format supplies the newline. */
void zusm_message(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
