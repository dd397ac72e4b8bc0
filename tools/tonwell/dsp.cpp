// dsp.cpp - the one place that speaks OSS.
#include "dsp.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <orglib/msg.h>

#include <linux/soundcard.h>

// Opens the sound device and settles the sample format step by step. The driver may change a value
// passed to it, so format and channel count are compared afterwards and refused if different,
// while the rate is passed on as granted. Each failure after the open closes the descriptor before
// returning -1.
static int give_up(int fd, const char *what) {
    msg_perror("%s", what);
    close(fd);
    return -1;
}

int initdsp(int *rate, int *block_size) {
    int fd = open(DSP_PATH, O_WRONLY);
    if (fd < 0) {
        msg_perror("initdsp(): Can't open dsp");
        return -1;
    }
    if (ioctl(fd, SNDCTL_DSP_RESET, 0) < 0) return give_up(fd, "initdsp(): Can't reset dsp");
    // Must match fill_output(), which stores the low byte of a sample first.
    int v = AFMT_S16_LE;
    if (ioctl(fd, SNDCTL_DSP_SETFMT, &v) < 0)
        return give_up(fd, "initdsp(): Can't set sample size to le16 bits");
    if (v != AFMT_S16_LE) {
        msg_error("Sample size of le16 bits unsupported by device\n");
        close(fd);
        return -1;
    }
    v = 1;
    if (ioctl(fd, SNDCTL_DSP_CHANNELS, &v) < 0)
        return give_up(fd, "initdsp(): Can't set dsp to mono");
    if (v != 1) {
        msg_error("initdsp(): Mono mode not supported by device\n");
        close(fd);
        return -1;
    }
    v = 48000; // the rate the tones are made for; a device may grant another
    if (ioctl(fd, SNDCTL_DSP_SPEED, &v) < 0) return give_up(fd, "initdsp(): Can't set dsp speed");
    *rate = v;
    // Asked last, because the block size can depend on the format, channels and rate set above.
    v = 0;
    if (ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &v) < 0)
        return give_up(fd, "initdsp(): Can't establish dsp buffer size");
    *block_size = v;
    return fd;
}

void closedsp(int fd) {
    close(fd);
}
