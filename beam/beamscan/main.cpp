// main.cpp - beamscan - switches the kernel's IrDA discovery on or off.
//
// Usage: beamscan VALUE   (the beam sender passes 1 before a beam, 0 after)
// The value is written unchanged to the switch file. Exit status 255 when
// the file cannot be opened for writing, 1 without a value, else 0 (also
// after a failed write, which is reported).
#include <orglib/files.h>
#include <orglib/msg.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

static const char DISCOVERY[] = "/proc/sys/net/irda/discovery";

int main(int argc, char **argv) {
    msg_name(nullptr);
    if (argc < 2) {
        msg_error("Usage: beamscan 0|1");
        return 1;
    }
    int fd = open(DISCOVERY, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        msg_error("Couldn't open %s for writing", DISCOVERY);
        return 255;
    }
    // one write: the kernel takes a sysctl value from a single write
    if (write(fd, argv[1], strlen(argv[1])) != (ssize_t)strlen(argv[1]))
        msg_error("Error writing to %s", DISCOVERY);
    close(fd);
    return 0;
}
