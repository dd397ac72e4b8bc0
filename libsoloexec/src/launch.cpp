/* launch.cpp - finding the running instance of a program, or starting one. */
#include "soloexec.h"
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* Names from /proc and from argv[0] compare on this many bytes. */
const size_t COMPARE_SIZE = 255;

const int LOCK_BUSY = -2;

/* Opens and locks the pid file.  Returns the descriptor, -1 (errno from the
 * failed open: no instance was ever started) or LOCK_BUSY. */
int lock_pid_file(const char *path, bool wait) {
    for (int tries = 0;; tries++) {
        bool refused;
        int fd = open_own_file(path, O_RDONLY, &refused);
        if (fd < 0) {
            if (refused) say_refused("rerun", path);
            return -1;
        }
        int r;
        do r = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        while (r < 0 && errno == EINTR);
        if (r < 0 && !wait && errno == EWOULDBLOCK) {
            close(fd);
            return LOCK_BUSY;
        }
        /* While we waited, the holder may have found the file stale and
         * removed it, and the instance it started written a new one.  The
         * lock has to be on the file the name stands for now. */
        struct stat held, named;
        if (tries < 3 && fstat(fd, &held) == 0 &&
            (lstat(path, &named) < 0 || held.st_ino != named.st_ino ||
             held.st_dev != named.st_dev)) {
            flock(fd, LOCK_UN);
            close(fd);
            continue;
        }
        return fd;
    }
}

/* The pid as "%d\n" reads it; anything that is not a number is 0. */
int read_pid(int fd) {
    char text[32];
    ssize_t n;
    do n = read(fd, text, sizeof text - 1);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    text[n] = '\0';
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return (int)v;
}

int rerun_checked(char *const *argv, bool *too_long) {
    struct stat st;
    char pid_path[SOLOEXEC_PATH_SIZE];

    *too_long = false;
    if (stat(argv[0], &st) < 0) {
        say("soloexec: rerun: stat %s: %s\n", argv[0], strerror(errno));
        return -1;
    }
    soloexec_filename(pid_path, sizeof pid_path, argv[0], "pid");
    int fd = lock_pid_file(pid_path, argv[1] != nullptr);
    if (fd == LOCK_BUSY) return 0;
    if (fd < 0) return -1;

    int result = -1;
    int pid = read_pid(fd);
    char proc[32];
    char running[COMPARE_SIZE], wanted[COMPARE_SIZE];
    snprintf(proc, sizeof proc, "/proc/%d/exe", pid);
    if (readlink_basename(proc, running, sizeof running) != 0) {
        say("soloexec: couldn't get basename from %s\n", proc);
        unlink(pid_path);
    } else {
        if (readlink_basename(argv[0], wanted, sizeof wanted) != 0)
            copy_name(wanted, sizeof wanted, path_tail(argv[0]));
        if (strcmp(running, wanted) != 0) {
            say("soloexec: %s != %s\n", running, wanted);
            unlink(pid_path);
            /* Nothing above failed, yet no instance runs: callers report
             * errno, and a leftover value would read as "Success". */
            errno = ESRCH;
        } else if (rearg_process(pid, argv, too_long) == 0) {
            result = pid;
        }
    }
    int saved = errno;
    flock(fd, LOCK_UN);
    close(fd);
    errno = saved;
    return result;
}

} // namespace

int execonev(const char *path, char *const *argv) {
    struct stat st;
    char pid_path[SOLOEXEC_PATH_SIZE];
    char text[16];
    bool refused;

    if (stat(argv[0], &st) < 0) {
        say("soloexec: execonev stat %s: %s\n", argv[0], strerror(errno));
        return -1;
    }
    soloexec_filename(pid_path, sizeof pid_path, argv[0], "pid");
    int fd = open_own_file(pid_path, O_WRONLY | O_CREAT, &refused);
    if (fd < 0) {
        if (refused)
            say_refused("execonev", pid_path);
        else
            say("soloexec: execonev fopen %s: %s\n", pid_path, strerror(errno));
        return -1;
    }
    int len = snprintf(text, sizeof text, "%d\n", (int)getpid());
    replace_content(fd, text, (size_t)len);
    close(fd);

    execv(path, argv);
    say("soloexec: execonev execv %s : %s\n", path, strerror(errno));
    return -1;
}

int run(char *const *argv) {
    struct stat st;

    if (stat(argv[0], &st) < 0) {
        say("soloexec: run stat %s: %s\n", argv[0], strerror(errno));
        return -1;
    }
    pid_t pid = fork();
    if (pid != 0) return pid; /* the child's pid, or -1 */

    /* Launchers ignore SIGCHLD and may block signals; neither belongs to
     * the program started, which may well wait for children of its own. */
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    execonev(argv[0], argv);
    /* _exit: the launcher's unflushed stdio buffers are not ours to write. */
    fflush(stderr);
    _exit(1);
}

SOLOEXEC_PUBLIC int rerun(char **argv) {
    bool too_long;
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    return rerun_checked(argv, &too_long);
}

SOLOEXEC_PUBLIC int rerun_or_run(char **argv) {
    bool too_long;
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    int r = rerun_checked(argv, &too_long);
    /* A command line too big to hand over is not a reason to start a
     * second instance beside the one that runs. */
    if (r != -1 || too_long) return r;
    return run(argv);
}
