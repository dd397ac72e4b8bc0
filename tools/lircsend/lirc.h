/*
 * lirc.h - the LIRC infrared device /dev/lirc.
 */
#ifndef LIRCSEND_LIRC_H
#define LIRCSEND_LIRC_H

#include <stdint.h>

#define LIRC_PATH "/dev/lirc"

/* Opens the device write-only.  Returns the descriptor or -1. */
int lirc_open(void);

/* True when the driver's receive mode is the pulse/space layer (mode2);
 * false when it is another or cannot be asked. */
bool lirc_is_mode2(int fd);

/* Writes one pulse/space duration; the result is not looked at, as a
 * transmitter test only needs the burst to go out. */
void lirc_send(int fd, uint32_t duration);

/* Closes the device. */
void lirc_close(int fd);

#endif
