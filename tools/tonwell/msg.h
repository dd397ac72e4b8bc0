/*
 * msg.h - tonwell's messages: plain lines on a stream, standard error in
 * the program.
 */
#ifndef TONWELL_MSG_H
#define TONWELL_MSG_H

#include <stdio.h>

/* Writes a message as it stands. */
void complain(FILE *err, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* "what: <the text of errno>\n", as perror would. */
void complain_errno(FILE *err, const char *what);

#endif
