/* main.cpp - serialtest - checks the serial/IrDA port /dev/ttyS1 with a loop-back plug
 * or an answering peer, through a menu on standard input.  All output goes
 * to standard error: the menus and transcript as they stand, failures as
 * plain messages (orglib, no program name).
 */
#include <stdio.h>

#include <orglib/msg.h>

#include "checks.h"
#include "menu.h"
#include "port.h"

// Entry 0 is the banner; menu choice n tests entry n + 1.
static const char *const devices[] = {
    "Kovalink test 0.01: serial/IrDA port loop-back tester\n",
    "/dev/ttyS0",
    "/dev/ttyS1",
};

enum PortResult { PORT_DONE, PORT_FAILED, PORT_END_OF_INPUT };

static PortResult port_test(int n) {
    const char *path = devices[n + 1];
    int fd = port_open(path);
    if (fd < 0) {
        msg_perror("%s", path);
        return PORT_FAILED;
    }
    if (port_setup(fd) != 0) {
        port_close(fd);
        return PORT_FAILED;
    }
    fprintf(stderr, " TTYS%x test\n", n);
    for (;;) {
        fputs(" 1) for send receive\n", stderr);
        fputs(" 2) for echo test\n 4) for exit\n", stderr);
        int c = read_choice(stdin);
        if (c == EOF) {
            port_close(fd);
            return PORT_END_OF_INPUT;
        }
        if (c == '1' || c == '2') {
            port_flush(fd);
            int r = c == '1' ? send_receive_test(fd, stderr) : echo_test(fd, stderr);
            if (r != 0) {
                msg_error("serial test failed!!!\n");
                port_close(fd);
                return PORT_FAILED;
            }
        } else if (c == '4') {
            if (port_close(fd) != 0) {
                msg_error("file close error!!!\n");
                return PORT_FAILED;
            }
            return PORT_DONE;
        }
    }
}

int main() {
    msg_name(nullptr);
    fputs(devices[0], stderr);
    for (;;) {
        fputs(" 1) for ttyS1,\t 2) for exit\n", stderr);
        int c = read_choice(stdin);
        if (c == EOF || c == '2') // nothing failed: end of input is an exit
            return 0;
        if (c != '1') continue;
        PortResult r = port_test(1);
        if (r == PORT_FAILED) {
            msg_error("ttys%d test fail!!!\n", 1);
            return 1;
        }
        if (r == PORT_END_OF_INPUT) return 0;
    }
}
