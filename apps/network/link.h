// link.h - finding the PPP link: the device's UUCP lock, the pppd pid
// files and the kernel's route table.
//
// The program remembers one device lock path (the lock file of the device
// its current profile uses). The link is the interface pppN of the pppd
// that holds that lock, and the peer is the destination of that
// interface's route in /proc/net/route. Nothing here writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern const char *const LOCK_TTYS0;  // /var/lock/LCK..ttyS0
extern const char *const LOCK_IRCOMM; // /var/lock/LCK..ircomm

// The lock file of a profile's device_type: LOCK_TTYS0 for the types that
// begin with "SERIAL_", LOCK_IRCOMM for every other.
const char *lock_file_for(const std::string &device_type);

// The process id at the start of a lock or pid file's bytes (decimal,
// leading blanks allowed, as the UUCP "%10d\n" form has them), or 0 when
// they hold no positive number that fits a pid.
long parse_pid_text(const char *buf, size_t len);

// The peer address of interface ifname in a /proc/net/route text of len
// bytes: the destination of the interface's first route, or of its second
// when the first leads to 0.0.0.0 (a default route through the link). The
// interface must be a line's whole first field. Network byte order; 0 when
// the text has no such line.
uint32_t route_peer(const char *text, size_t len, const char *ifname);

// Sets the device lock path (cut to 63 characters) and returns
// find_ppp_interface()'s verdict.
int check_device_lock(const char *path);
// Empties the device lock path.
void clear_lock_path();
// The device lock path, "" for none.
const char *device_lock_path();

// 0 when a live pppd holds the device lock, with name set to its interface
// ("ppp0" to "ppp9"); 1 when there is no device lock path or its holder is
// alive but none of those pppds; -1 when the device is free (no lock file,
// an unreadable or empty one, or one whose holder no longer runs).
int find_ppp_interface(std::string &name);

// The peer's address of the link (network byte order), 0 when there is no
// link.
uint32_t peer_address();

// The link monitor's decision for one tick, without side effects: given
// the stored peer address, the address found now and whether the pppd
// that this program started (if any) still runs.
struct LinkStep {
    bool up = false;         // a link came up: store `now`, link_up
    bool down = false;       // the link went away: link_down, stop ticking
    bool pppd_ended = false; // our pppd has gone: reset and remove files
};
LinkStep link_step(uint32_t stored, uint32_t now, int pppd_pid, bool pppd_alive);
