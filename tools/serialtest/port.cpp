// port.cpp - the one place that speaks termios.
#include "port.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <orglib/msg.h>

int port_open(const char *path) {
    // O_NOCTTY: a test tool run from a session without a terminal must not
    // take the port over as its controlling terminal.
    return open(path, O_RDWR | O_NOCTTY);
}

void port_make_raw(termios *tio) {
    cfsetispeed(tio, B115200);
    cfsetospeed(tio, B115200);
    tio->c_cflag = (tio->c_cflag & ~(CSIZE | PARENB | CSTOPB)) | CS8;
    tio->c_iflag &= ~(BRKINT | IGNPAR);
    tio->c_oflag = 0;
    tio->c_lflag &= ~(ISIG | ICANON | ECHO);
    tio->c_cc[VEOF] = 1;
    tio->c_cc[VEOL] = 0;
    // VMIN and VTIME share slots with VEOF and VEOL on some systems but not
    // on Linux, so they are set on their own.
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;
}

int port_setup(int fd) {
    termios tio;
    if (tcgetattr(fd, &tio) != 0) {
        msg_error("tcgetattr failed\n");
        return -1;
    }
    port_make_raw(&tio);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        msg_error("tcsetattr failed\n");
        return -1;
    }
    return 0;
}

void port_flush(int fd) {
    tcflush(fd, TCIOFLUSH);
}

int port_read(int fd, unsigned char *b) {
    for (;;) {
        ssize_t n = read(fd, b, 1);
        if (n == 1) return 0;
        if (n < 0 && errno == EINTR) continue;
        return -1; // 0 is a hang-up; EIO too on a pseudo-terminal
    }
}

int port_write(int fd, unsigned char b) {
    for (;;) {
        ssize_t n = write(fd, &b, 1);
        if (n == 1) return 0;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

int port_close(int fd) {
    return close(fd);
}
