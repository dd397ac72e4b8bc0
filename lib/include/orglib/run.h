// run.h - a command run through "sh -c" as a child, its standard output
// and standard error captured, up to limits the caller gives.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

// What the child may keep and what it gets.
struct RunLimits {
    size_t keep_out = 0;     // bytes kept of its standard output
    size_t keep_err = 0;     // bytes kept of its standard error
    bool pass_err = false;   // its standard error also goes on to ours
    bool null_stdin = false; // its standard input is /dev/null, not ours
};

// What the child left behind.
struct RunResult {
    std::string out, err; // the first keep_out / keep_err bytes of each
    int status = -1;      // its wait status; -1 when it did not start
};

// While one lives, SIGCHLD is at its default: a launcher that ignores it
// (the session manager does) leaves it ignored in the programs it starts,
// and then the kernel reaps their children before a status can be read.
// The old action comes back when it goes.
class ChildStatusKept {
  public:
    ChildStatusKept();
    ~ChildStatusKept();
    ChildStatusKept(const ChildStatusKept &) = delete;
    ChildStatusKept &operator=(const ChildStatusKept &) = delete;

  private:
    struct sigaction old_;
};

// Runs command as "sh -c command" (a shell that cannot be started ends
// with status 1), reads both streams as data comes until both end, so a
// child that fills one pipe never stalls, and then waits for it, with
// SIGCHLD at its default meanwhile (ChildStatusKept). Bytes beyond the
// limits are read and dropped. Returns 0; -1 when a pipe could not be
// made, -2 when the fork failed (errno says why; nothing ran).
int run_shell(const char *command, const RunLimits &limits, RunResult *result);
