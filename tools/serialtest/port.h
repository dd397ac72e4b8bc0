/*
 * port.h - the serial port under test, through termios.
 */
#ifndef SERIALTEST_PORT_H
#define SERIALTEST_PORT_H

#include <termios.h>

/* Opens the port read-write without making it the controlling terminal.
 * Returns the descriptor, or -1 with errno set. */
int port_open(const char *path);

/* Changes tio to the test settings: 115200 baud, 8 data bits, no parity,
 * one stop bit, no BRKINT or IGNPAR, no output processing, raw input
 * (no ISIG, ICANON, ECHO), VEOF 1 and VEOL 0, and reads that return each
 * byte as it comes (VMIN 1, VTIME 0).  Everything else is kept. */
void port_make_raw(termios *tio);

/* Reads the port's settings and applies port_make_raw() to them at once.
 * Returns 0; -1 after the message "tcgetattr failed" or "tcsetattr
 * failed" (orglib's msg_error). */
int port_setup(int fd);

/* Discards what is pending in both directions. */
void port_flush(int fd);

/* Reads one byte, waiting as long as it takes.  Returns 0, or -1 when the
 * read fails or the line hung up. */
int port_read(int fd, unsigned char *b);

/* Writes one byte.  Returns 0 or -1. */
int port_write(int fd, unsigned char b);

/* Closes the port.  Returns 0 or -1. */
int port_close(int fd);

#endif
