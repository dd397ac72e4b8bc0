/* launch.cpp - finding the running instance of a program, or starting one.
 *
 * One launcher at a time checks and addresses a program: the pid file's
 * flock is held from the check to the end of the hand-over, or, for a
 * start, until the child has written the pid file and executed the program,
 * so a second launcher always finds the instance the first one started. */
#include "soloexec.h"
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/* Names from /proc and from argv[0] compare on this many bytes. */
const size_t COMPARE_SIZE = 255;

const int LOCK_BUSY = -2;

/* Opens and locks the pid file; with create, a missing one is made empty
 * (the child of run() fills it in).  Returns the descriptor, -1 (errno from
 * the failed open; a refused file has had its message) or LOCK_BUSY. */
int lock_pid_file(const char *path, bool wait, bool create) {
    for (int tries = 0;; tries++) {
        bool refused;
        int fd = open_own_file(path, create ? O_RDWR | O_CREAT : O_RDONLY, &refused);
        if (fd < 0) {
            if (refused)
                say_refused("rerun", path);
            else if (create)
                say("soloexec: rerun_or_run open %s: %s\n", path, strerror(errno));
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

/* The pid as "%d\n" reads it; anything that is not a number is 0.  *empty
 * tells that the file holds nothing at all: made by a launcher whose start
 * failed, not a record of an instance. */
int read_pid(int fd, bool *empty) {
    char text[32];
    ssize_t n;
    do n = pread(fd, text, sizeof text - 1, 0);
    while (n < 0 && errno == EINTR);
    *empty = n == 0;
    if (n <= 0) return 0;
    text[n] = '\0';
    char *end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return (int)v;
}

/* With the pid file locked: the pid of the live instance of argv[0]'s
 * program, or 0 when there is none (errno says why).  A stale file is
 * removed, or with keep emptied in place so that the lock stays on it. */
int find_instance(int fd, const char *pid_path, char *const *argv, bool keep) {
    bool empty;
    int pid = read_pid(fd, &empty);
    if (empty) {
        errno = ENOENT;
        return 0;
    }
    char proc[32];
    char running[COMPARE_SIZE], wanted[COMPARE_SIZE];
    snprintf(proc, sizeof proc, "/proc/%d/exe", pid);
    bool stale = false;
    if (readlink_basename(proc, running, sizeof running) != 0) {
        say("soloexec: couldn't get basename from %s\n", proc);
        stale = true;
    } else {
        if (readlink_basename(argv[0], wanted, sizeof wanted) != 0)
            copy_name(wanted, sizeof wanted, path_tail(argv[0]));
        if (strcmp(running, wanted) != 0) {
            say("soloexec: %s != %s\n", running, wanted);
            stale = true;
            /* Nothing above failed, yet no instance runs: callers report
             * errno, and a leftover value would read as "Success". */
            errno = ESRCH;
        }
    }
    if (!stale) return pid;
    int saved = errno;
    if (keep) {
        if (ftruncate(fd, 0) < 0) unlink(pid_path);
    } else {
        unlink(pid_path);
    }
    errno = saved;
    return 0;
}

void unlock_close(int fd) {
    int saved = errno;
    flock(fd, LOCK_UN);
    close(fd);
    errno = saved;
}

/* The child's report to run(): which step failed and its errno.  Nothing
 * arrives when execv worked: the pipe is close-on-exec. */
struct ChildReport {
    char step; /* 'P' pid file, 'E' exec */
    int err;
};

void report_to_parent(int fd, char step) {
    if (fd < 0) return;
    ChildReport r = {step, errno};
    ssize_t n = write(fd, &r, sizeof r);
    (void)n;
}

} // namespace

int execonev(const char *path, char *const *argv, int report_fd) {
    struct stat st;
    char pid_path[SOLOEXEC_PATH_SIZE];
    char text[16];
    bool refused;

    if (stat(argv[0], &st) < 0) {
        say("soloexec: execonev stat %s: %s\n", argv[0], strerror(errno));
        report_to_parent(report_fd, 'P');
        return -1;
    }
    soloexec_filename(pid_path, sizeof pid_path, argv[0], "pid");
    int fd = open_own_file(pid_path, O_WRONLY | O_CREAT, &refused);
    if (fd < 0) {
        if (refused)
            say_refused("execonev", pid_path);
        else
            say("soloexec: execonev fopen %s: %s\n", pid_path, strerror(errno));
        report_to_parent(report_fd, 'P');
        return -1;
    }
    int len = snprintf(text, sizeof text, "%d\n", (int)getpid());
    if (replace_content(fd, text, (size_t)len) < 0) {
        say("soloexec: execonev fwrite %s: %s\n", pid_path, strerror(errno));
        close(fd);
        report_to_parent(report_fd, 'P');
        return -1;
    }
    close(fd);

    execv(path, argv);
    say("soloexec: execonev execv %s : %s\n", path, strerror(errno));
    report_to_parent(report_fd, 'E');
    return -1;
}

int run(char *const *argv) {
    struct stat st;

    if (stat(argv[0], &st) < 0) {
        say("soloexec: run stat %s: %s\n", argv[0], strerror(errno));
        return -1;
    }
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) < 0) report[0] = report[1] = -1;
    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        if (report[0] >= 0) {
            close(report[0]);
            close(report[1]);
        }
        errno = saved;
        return -1;
    }
    if (pid == 0) {
        /* The program gets the launcher's signal mask and dispositions,
         * as from a plain fork and exec: nothing of ours is left in them.
         * A hand-over that comes before it catches SIGUSR1 is held back
         * by the sender (handover.cpp). */
        if (report[0] >= 0) close(report[0]);

        execonev(argv[0], argv, report[1]);
        /* _exit: the launcher's unflushed stdio buffers are not ours to
         * write. */
        fflush(stderr);
        _exit(1);
    }
    if (report[0] < 0) return pid;
    close(report[1]);
    /* Until the exec the pid file may still be empty: the caller keeps
     * its lock that long. */
    ChildReport r;
    ssize_t n;
    do n = read(report[0], &r, sizeof r);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == (ssize_t)sizeof r && r.step == 'P') {
        /* Nothing was started: a failure, and no child left to collect. */
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = r.err;
        return -1;
    }
    /* An exec that failed after the pid file was written leaves a stale
     * pid file; the child's pid is still the result. */
    return pid;
}

/* The pid file path of the program argv names, for rerun and rerun_or_run.
 * Returns 0; -1 with errno EINVAL for an empty argv; 1 when the program
 * cannot be found (said on stderr), where the callers part ways. */
static int rerun_pid_path(char **argv, char *pid_path, size_t size) {
    struct stat st;

    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    if (stat(argv[0], &st) < 0) {
        say("soloexec: rerun: stat %s: %s\n", argv[0], strerror(errno));
        return 1;
    }
    soloexec_filename(pid_path, size, argv[0], "pid");
    return 0;
}

SOLOEXEC_PUBLIC int rerun(char **argv) {
    char pid_path[SOLOEXEC_PATH_SIZE];

    if (rerun_pid_path(argv, pid_path, sizeof pid_path) != 0) return -1;
    int fd = lock_pid_file(pid_path, argv[1] != nullptr, false);
    if (fd == LOCK_BUSY) return 0;
    if (fd < 0) return -1;

    int result = -1;
    int pid = find_instance(fd, pid_path, argv, false);
    if (pid != 0 && rearg_process(pid, argv) == HANDED_OVER) result = pid;
    unlock_close(fd);
    return result;
}

SOLOEXEC_PUBLIC int rerun_or_run(char **argv) {
    char pid_path[SOLOEXEC_PATH_SIZE];

    int found = rerun_pid_path(argv, pid_path, sizeof pid_path);
    if (found < 0) return -1;
    if (found > 0) return run(argv); /* says why it cannot start either */
    int fd = lock_pid_file(pid_path, argv[1] != nullptr, true);
    if (fd == LOCK_BUSY) return 0;
    /* A pid file that cannot be had is no reason to start a second
     * instance beside one that may run. */
    if (fd < 0) return -1;

    int result;
    int pid = find_instance(fd, pid_path, argv, true);
    int how = HANDOVER_GONE;
    if (pid != 0) {
        how = rearg_process(pid, argv);
        result = pid;
    }
    /* Only an instance that is gone is replaced; a command line too big or
     * an arg file refused starts nothing. */
    if (how == HANDOVER_FAILED)
        result = -1;
    else if (how == HANDOVER_GONE)
        result = run(argv);
    unlock_close(fd);
    return result;
}
