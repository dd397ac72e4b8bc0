/*
 * interrupts.h - the kernel's interrupt counter table.
 */
#ifndef DOZEWATCH_INTERRUPTS_H
#define DOZEWATCH_INTERRUPTS_H

#include <stdio.h>

#define INTERRUPTS_PATH "/proc/interrupts"

/* Opens the counter table for reading.  Returns the stream (the caller
 * fcloses it) or NULL with errno set. */
FILE *open_interrupts(void);

#endif
