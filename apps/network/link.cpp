// link.cpp - the device lock, pppd's pid files and the route table.
#include "link.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const char *const LOCK_TTYS0 = "/var/lock/LCK..ttyS0";
const char *const LOCK_IRCOMM = "/var/lock/LCK..ircomm";

// Shared by the lookups below: check_device_lock sets it, find_ppp_interface reads it on every
// call, and an empty string means no device.
static char lock_path[64];

const char *lock_file_for(const std::string &device_type) {
    // A shorter or empty type is compared as far as it goes, so "SERIAL" gives LOCK_IRCOMM.
    return device_type.compare(0, 7, "SERIAL_") == 0 ? LOCK_TTYS0 : LOCK_IRCOMM;
}

long parse_pid_text(const char *buf, size_t len) {
    char text[32];
    // File bytes carry no terminator and strtol needs one, so at most 31 of them are copied and
    // closed with a zero.
    size_t n = len < sizeof text - 1 ? len : sizeof text - 1;
    memcpy(text, buf, n);
    text[n] = 0;
    // strtol sets errno on overflow but doesn't clear it on success; an old value would reject a
    // good number.
    errno = 0;
    char *end;
    long pid = strtol(text, &end, 10);
    // 0 and negative numbers would make kill() signal a whole group.
    if (end == text || errno || pid <= 0 || pid > 0x3fffffff) return 0;
    return pid;
}

// Reads up to 256 bytes of a small file; the count, or -1.
static ssize_t read_small(const char *path, char *buf) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    // The bytes are not terminated; callers must go by the count.
    ssize_t n = read(fd, buf, 256);
    close(fd);
    return n;
}

uint32_t route_peer(const char *text, size_t len, const char *ifname) {
    size_t namelen = strlen(ifname);
    int found = 0;
    uint32_t addr = 0;
    for (size_t pos = 0; pos < len && found < 2;) {
        const char *line = text + pos;
        const char *nl = (const char *)memchr(line, '\n', len - pos);
        size_t linelen = nl ? (size_t)(nl - line) : len - pos;
        // A last line without a newline puts pos past len, which ends the loop.
        pos += linelen + 1;
        // A line must be longer than the name, so that line[namelen] below is still inside it.
        if (linelen <= namelen || memcmp(line, ifname, namelen) != 0) continue;
        size_t i = namelen;
        // The blank after the name keeps "ppp1" from matching "ppp10".
        if (line[i] != ' ' && line[i] != '\t') continue;
        while (i < linelen && (line[i] == ' ' || line[i] == '\t')) i++;
        uint32_t v = 0;
        int digits = 0;
        // Eight hex digits fill the 32 bits exactly. On a little-endian machine "0200000A" becomes
        // 0x0200000A, whose bytes in memory are 10, 0, 0, 2.
        for (; i < linelen && digits < 8; i++, digits++) {
            char c = line[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
            if (d < 0) break;
            v = v << 4 | (uint32_t)d;
        }
        if (digits == 0) continue;
        // The kernel prints the address as the host integer of its
        // network-order bytes: it goes back into s_addr as it is.
        addr = v;
        found++;
        // A zero destination lets the search go on to the second matching line; an address ends
        // it.
        if (addr != 0) break;
    }
    return addr;
}

int check_device_lock(const char *path) {
    snprintf(lock_path, sizeof lock_path, "%s", path);
    std::string name;
    return find_ppp_interface(name);
}

void clear_lock_path() {
    lock_path[0] = 0;
}
const char *device_lock_path() {
    return lock_path;
}

int find_ppp_interface(std::string &name) {
    if (!lock_path[0]) return 1;
    char buf[256];
    ssize_t n = read_small(lock_path, buf);
    if (n <= 0) return -1;
    long holder = parse_pid_text(buf, (size_t)n);
    if (holder == 0 || kill((pid_t)holder, 0) != 0) return -1;
    for (int i = 0; i < 10; i++) {
        char path[32];
        snprintf(path, sizeof path, "/var/run/ppp%.1d.pid", i);
        n = read_small(path, buf);
        // The pid file must name the process that holds the lock, so another pppd's interface is
        // passed over.
        if (n > 0 && parse_pid_text(buf, (size_t)n) == holder) {
            name = "ppp" + std::to_string(i);
            return 0;
        }
    }
    return 1;
}

uint32_t peer_address() {
    std::string name;
    if (find_ppp_interface(name) != 0) return 0;
    int fd = open("/proc/net/route", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Only the first 2048 bytes of the table are searched. The loop is needed because one read may
    // return less than was asked for.
    char buf[2048];
    size_t len = 0;
    ssize_t n;
    while (len < sizeof buf && (n = read(fd, buf + len, sizeof buf - len)) > 0) len += (size_t)n;
    close(fd);
    return route_peer(buf, len, name.c_str());
}

LinkStep link_step(uint32_t stored, uint32_t now, int pppd_pid, bool pppd_alive) {
    LinkStep s;
    if (stored != 0) {
        if (now == 0) {
            // Returns with pppd_ended still false: link_down resets pppd_pid itself and the
            // monitor stops.
            s.down = true;
            return s;
        }
    } else if (now != 0) {
        s.up = true;
    }
    // A pid of 0 means no pppd of ours, so a link found through another one is never reported as
    // ended. This flag can come in the same tick as up.
    s.pppd_ended = pppd_pid != 0 && !pppd_alive;
    return s;
}
