// lirc.cpp - the one place that speaks LIRC.
#include "lirc.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/lirc.h>

// Thin wrappers over the system calls for one LIRC descriptor, which the caller gets from
// lirc_open() and must give back through lirc_close().
int lirc_open(void) {
    return open(LIRC_PATH, O_WRONLY);
}

bool lirc_is_mode2(int fd) {
    __u32 mode = 0;
    return ioctl(fd, LIRC_GET_REC_MODE, &mode) == 0 && mode == LIRC_MODE_MODE2;
}

void lirc_send(int fd, uint32_t duration) {
    ssize_t n = write(fd, &duration, sizeof duration);
    (void)n;
}

void lirc_close(int fd) {
    close(fd);
}
