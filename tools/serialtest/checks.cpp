// checks.cpp - send-receive and echo tests over the port.
#include "checks.h"

#include <unistd.h>

#include "port.h"

int send_receive_test(int fd, FILE *out) {
    for (unsigned char c = '!'; c <= '/'; c++) {
        unsigned char first, second;
        if (port_write(fd, c) != 0 || port_read(fd, &first) != 0 || port_read(fd, &second) != 0 ||
            second != c)
            return -1;
    }
    fputs("serial port test OK.\n", out);
    return 0;
}

int echo_test(int fd, FILE *out) {
    for (;;) {
        unsigned char b, next;
        if (port_read(fd, &b) != 0) return -1;
        char text[2] = {(char)b, '\0'};
        fprintf(out, "input =  %s, (0x%x)\n", text, b);
        // A short pause around the echo, so that a slow peer has put its
        // byte on the line before the next one goes out.
        usleep(10);
        if (port_write(fd, b) != 0) return -1;
        usleep(10);
        if (port_read(fd, &next) != 0) return -1;
        if (next == 0x1b) {
            fputs("serial port test OK.\n", out);
            return 0;
        }
    }
}
