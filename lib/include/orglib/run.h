// run.h - starting child programs: a command through "sh -c" with its
// standard output and standard error captured up to limits the caller
// gives; a program run and waited for; a program started detached; the
// wait for a child.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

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

// What a started program gets beside the argument vector. By default it
// has our signal mask, dispositions and umask, as after a plain fork and
// exec (run_program() aside, which puts SIGCHLD at its default meanwhile).
// A process that changed any of them for itself names them here, so the
// change stays its own.
struct StartHow {
    bool search_path = false;          // path is a name looked up in PATH
    const char *exec_failed = nullptr; // a failed exec says "name: this: <error>"
    bool unblock_all = false;          // the child blocks no signal
    std::vector<int> default_signals;  // these are at SIG_DFL in the child
    int umask = -1;                    // the child's umask; -1 keeps ours
};

// Starts path with the argument vector argv (NULL-terminated; argv[0] is
// what the program sees as its name). A child that cannot exec the
// program ends with status 1, after how.exec_failed's line when one is
// given. Standard output and error are flushed first, and the child ends
// with _exit, so neither writes buffered text twice. Returns the child's
// pid, for wait_child(); -1 when fork failed (errno; nothing ran).
pid_t start_program(const char *path, const char *const argv[], const StartHow &how);

// start_program() and wait_child() with SIGCHLD at its default meanwhile
// (ChildStatusKept), so the status comes back where SIGCHLD is ignored.
// Returns the child's wait status; -1 when it could not be started.
int run_program(const char *path, const char *const argv[], const StartHow &how);

// run_program() of "sh -c command" (a shell that cannot be started ends
// with status 1), output not captured.
int run_shell_waited(const char *command);

// Starts path as start_program() does but as a grandchild that init
// inherits, so nobody waits for it: forks, the child forks once more and
// ends at once, and only that child is waited for. SIGCHLD is left as it
// is, so the program gets our disposition of it; where SIGCHLD is ignored
// the kernel collects the child, which does as well. Returns 0 when the
// child was forked; -1 when fork failed (errno). A program that cannot be
// executed does not change the result.
int start_detached(const char *path, const char *const argv[], const StartHow &how);

// Waits for the child pid to end, going on after signals: interrupted,
// when given, is called after each signal that broke the wait, with data.
// Returns the wait status; -1 when there is none to have (errno: ECHILD
// when the child was collected elsewhere already, by a SIGCHLD handler or
// by the kernel where SIGCHLD is ignored).
int wait_child(pid_t pid, void (*interrupted)(void *) = nullptr, void *data = nullptr);
