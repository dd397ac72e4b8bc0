/*
 * dsp.h - the OSS audio device /dev/dsp.
 */
#ifndef TONWELL_DSP_H
#define TONWELL_DSP_H

#define DSP_PATH "/dev/dsp"

/* Opens the device write-only, resets it and asks for 16-bit little-endian
 * mono samples at 48000 per second.  Returns the descriptor and stores the
 * rate granted and the device's block size in bytes; on any failure returns
 * -1 after its message (msg_error, msg_perror), with the device closed. */
int initdsp(int *rate, int *block_size);

/* Closes the device. */
void closedsp(int fd);

#endif
