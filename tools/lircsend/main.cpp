/* main.cpp - lircsend - checks the infrared transmitter: writes a fixed burst of
 * pulse/space durations to /dev/lirc.
 */
#include <stdio.h>

#include <orglib/msg.h>

#include "lirc.h"

int main() {
    msg_name(nullptr); // plain messages
    int fd = lirc_open();
    if (fd < 0) {
        msg_error("error opening %s\n", LIRC_PATH);
        return 255;
    }
    if (!lirc_is_mode2(fd)) {
        printf("This program is only intended for receivers supporting the pulse/space layer.\n");
        printf("Note that this is no error, but this program simply makes no sense for "
               "your\nreceiver.\n");
        lirc_close(fd);
        return 255;
    }
    // The test burst: 255 durations of 16384 microseconds, pulses and spaces
    // taking turns, long enough to see on a receiver or a camera.
    for (int i = 0; i < 255; i++) lirc_send(fd, 16384);
    lirc_close(fd);
    return 0;
}
