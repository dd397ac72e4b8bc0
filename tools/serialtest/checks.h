/*
 * checks.h - the two port tests of serialtest.
 *
 * Both work on an open, set-up port; the caller discards pending data
 * first.  They wait for bytes without a time limit, but a read error or a
 * hang-up ends them as a failure.
 */
#ifndef SERIALTEST_CHECKS_H
#define SERIALTEST_CHECKS_H

#include <stdio.h>

/* Sends '!' to '/' one at a time; after each reads two bytes, the second of
 * which must be the byte sent.  Returns 0 after "serial port test OK.\n" on
 * out, -1 at the first mismatch or failure. */
int send_receive_test(int fd, FILE *out);

/* Shows each byte read ("input =  %s, (0x%x)\n") and sends it back, then
 * reads one more byte; ESC there ends the test.  Returns 0 after
 * "serial port test OK.\n", -1 on a failure. */
int echo_test(int fd, FILE *out);

#endif
