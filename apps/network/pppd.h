// pppd.h - starting pppd for the peer "network".
#pragma once

#include <sys/types.h>

extern const char *const PPPD_PATH; // /usr/sbin/pppd

// Forks and runs PPPD_PATH with the words "pppd", "call", "network" in a
// process group of its own. The child shares no descriptor with this
// program (the display connection, the partner socket): standard input,
// output and error are /dev/null and every other descriptor is closed; its
// signals are back at their defaults with none blocked, since pppd waits
// for the chat child it starts. Returns the child's pid, or -1 with errno
// when fork failed. The child is not waited for: the caller ignores
// SIGCHLD and probes the pid with signal 0.
pid_t spawn_pppd();
