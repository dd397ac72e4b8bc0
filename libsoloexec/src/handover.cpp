/* handover.cpp - handing a command line to a running instance.
 *
 * The arg file is a single slot, so a block must be read before the next
 * one replaces it.  A sender marks the file unread (its owner's execute
 * bit, and an access time of 0) when the instance catches the signal; the
 * library's SIGUSR1 handler clears the bit after reading, and a program
 * that reads the file in a handler of its own sets the access time by
 * reading it.  A sender that finds the mark set waits, with the pid file's
 * lock held, until either clears (inotify tells of the change), so a lone
 * hand-over never waits and a queue of them never overwrites one another.
 *
 * Programs start with the launcher's own signal state, so one that will
 * register has SIGUSR1 at its default action until it does: a hand-over
 * right after the start waits (a few seconds at most) until the young
 * instance catches the signal, and is then sent.  A program that never
 * catches it would be ended by the signal, and what its user had not saved
 * with it: it is sent nothing, and the hand-over fails. */
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

/* How long a sender waits for an instance to read its block.  A receiver
 * reads in its signal handler at once, or, while 16 hand-overs wait for a
 * busy main loop, when that loop frees a slot. */
const int ACK_WAIT_MS = 10000;
/* A program younger than this that does not catch SIGUSR1 yet may still be
 * on its way to its handler (soloexec_callback() or its own); an older one
 * is taken as it is. */
const long STARTUP_MS = 5000;
/* How often the sender looks at the instance while it waits. */
const int SLICE_MS = 20;

long now_ms(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

/* Room for "/proc/<pid>/status". */
const size_t PROC_PATH_SIZE = 48;

/* Reads /proc/<pid>/<file> into text (NUL-terminated) and names it in path.
 * The length read; -1 with errno set when nothing could be read (ENODATA
 * for an empty file). */
ssize_t read_proc(pid_t pid, const char *file, char *text, size_t size, char *path) {
    snprintf(path, PROC_PATH_SIZE, "/proc/%d/%s", (int)pid, file);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, text, size - 1);
    int err = n == 0 ? ENODATA : errno;
    close(fd);
    if (n <= 0) {
        errno = err;
        return -1;
    }
    text[n] = '\0';
    return n;
}

/* How long pid has run, from the start time in /proc/<pid>/stat; -1 when
 * that cannot be read (path names it, errno says why). */
long process_age_ms(pid_t pid, char *path) {
    char text[1024];
    if (read_proc(pid, "stat", text, sizeof text, path) < 0) return -1;
    const char *p = strrchr(text, ')');
    /* Field 22, the start time in clock ticks since boot; p is at the end
     * of field 2. */
    for (int field = 2; field < 22 && p; field++) p = strchr(p + 1, ' ');
    long hz = sysconf(_SC_CLK_TCK);
    if (!p || hz <= 0) {
        errno = ENODATA;
        return -1;
    }
    unsigned long long start = strtoull(p + 1, nullptr, 10);
    return now_ms(CLOCK_BOOTTIME) - (long)(start * 1000 / (unsigned long long)hz);
}

long process_age_ms(pid_t pid) {
    char path[PROC_PATH_SIZE];
    return process_age_ms(pid, path);
}

enum Receiver { RECEIVES, STARTING, NEVER, UNKNOWN };

/* What pid does with SIGUSR1, from /proc/<pid>/status and stat: catches it
 * (RECEIVES), does not yet while young (STARTING), or does not (NEVER).
 * UNKNOWN when that cannot be read: unread names the file, errno says
 * why. */
Receiver receiver_state(pid_t pid, char *unread) {
    char text[2048];
    if (read_proc(pid, "status", text, sizeof text, unread) < 0) return UNKNOWN;
    const unsigned long long usr1 = 1ULL << (SIGUSR1 - 1);
    const char *cgt = strstr(text, "\nSigCgt:");
    if (!cgt) {
        errno = ENODATA;
        return UNKNOWN;
    }
    if (strtoull(cgt + 8, nullptr, 16) & usr1) return RECEIVES;

    long age = process_age_ms(pid, unread);
    if (age < 0) return UNKNOWN;
    return age > STARTUP_MS ? NEVER : STARTING;
}

Receiver receiver_state(pid_t pid) {
    char unread[PROC_PATH_SIZE];
    return receiver_state(pid, unread);
}

/* Waits while pid is young and does not catch SIGUSR1 yet; then what it
 * does with the signal (UNKNOWN as receiver_state gives it). */
Receiver settled_state(pid_t pid, char *unread) {
    Receiver state;
    while ((state = receiver_state(pid, unread)) == STARTING) {
        struct timespec ts = {0, SLICE_MS * 1000000L};
        nanosleep(&ts, nullptr);
    }
    return state;
}

/* Whether fd's file holds a block not yet read by the instance pid: marked
 * unread and not read since (a read sets the access time), and marked
 * after pid started (a mark left by an instance that ended unread is not
 * waited for). */
bool unread_for(int fd, pid_t pid) {
    struct stat st;
    if (fstat(fd, &st) < 0 || !(st.st_mode & S_IXUSR)) return false;
    if (st.st_atim.tv_sec != 0 || st.st_atim.tv_nsec != 0) return false;
    long age = process_age_ms(pid);
    if (age < 0) return false;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long mark_age =
        (now.tv_sec - st.st_mtim.tv_sec) * 1000L + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000L;
    /* Clock ticks make the start time coarse: a mark a tick older than the
     * start still counts. */
    return mark_age <= age + 20;
}

/* Waits until the block in fd has been read by pid, pid is gone, or pid
 * will never read it. */
void wait_read(int fd, pid_t pid, const char *path) {
    if (!unread_for(fd, pid)) return;
    int ino = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (ino >= 0 && inotify_add_watch(ino, self, IN_ATTRIB | IN_CLOSE_NOWRITE) < 0) {
        close(ino);
        ino = -1;
    }
    long start = now_ms(CLOCK_MONOTONIC);
    while (unread_for(fd, pid)) {
        struct pollfd p = {ino, POLLIN, 0};
        if (ino < 0 || poll(&p, 1, SLICE_MS) > 0) {
            char events[256];
            if (ino >= 0) {
                ssize_t n = read(ino, events, sizeof events);
                (void)n;
            } else {
                struct timespec ts = {0, SLICE_MS * 1000000L};
                nanosleep(&ts, nullptr);
            }
        }
        Receiver state = receiver_state(pid);
        if (state == NEVER || state == UNKNOWN) break;
        if (now_ms(CLOCK_MONOTONIC) - start > ACK_WAIT_MS) {
            say("soloexec: rearg_process: %d has not read %s\n", (int)pid, path);
            break;
        }
    }
    if (ino >= 0) close(ino);
}

} // namespace

int rearg_process(pid_t pid, char *const *argv) {
    char path[SOLOEXEC_PATH_SIZE];
    char block[SOLOEXEC_BLOCK_MAX];
    bool refused;

    soloexec_filename(path, sizeof path, argv[0], "arg");

    /* kill(0) and kill(-1) reach whole process groups, and init is never
     * one of our instances: a pid file saying so is not believed. */
    if (pid <= 1) {
        say("soloexec: rearg_process: refusing to signal pid %d\n", (int)pid);
        errno = EPERM;
        return HANDOVER_FAILED;
    }
    BlockNeeds needs;
    long len = build_block(argv, block, &needs);
    if (len < 0) {
        errno = E2BIG;
        if (needs.words > SOLOEXEC_WORDS_MAX) {
            say("soloexec: rearg_process: %s: %zu words, at most %d\n", path, needs.words,
                (int)SOLOEXEC_WORDS_MAX);
        } else if (needs.bytes > SOLOEXEC_BLOCK_MAX) {
            say("soloexec: rearg_process: %s: %zu bytes, at most %d\n", path, needs.bytes,
                (int)SOLOEXEC_BLOCK_MAX);
        } else {
            say("soloexec: rearg_process: %s: argument %ld is empty, and a block ends at an "
                "empty word\n",
                path, needs.empty);
            errno = EINVAL;
        }
        return HANDOVER_FAILED;
    }

    /* An instance on its way to its handler is waited for; one that will
     * not catch the signal gets nothing, not even an arg file.  The
     * caller itself cannot change while it waits, so it is taken as it
     * is. */
    bool self = pid == getpid();
    char unread[PROC_PATH_SIZE];
    Receiver state = self ? receiver_state(pid, unread) : settled_state(pid, unread);
    if (state == STARTING) state = NEVER;
    if (state != RECEIVES) {
        int err = errno;
        if (kill(pid, 0) < 0 && errno == ESRCH) return HANDOVER_GONE;
        if (state == UNKNOWN) {
            say("soloexec: rearg_process: cannot tell whether %s (pid %d) takes command lines: "
                "%s: %s\n",
                argv[0], (int)pid, unread, strerror(err));
            errno = err;
        } else {
            say("soloexec: rearg_process: %s runs (pid %d) and takes no command lines\n", argv[0],
                (int)pid);
            errno = ENOTSUP;
        }
        return HANDOVER_FAILED;
    }

    int fd = open_own_file(path, O_WRONLY | O_CREAT, &refused);
    if (fd < 0) {
        if (refused)
            say_refused("rearg_process", path);
        else
            say("soloexec: rearg_process fopen %s: %s.\n", path, strerror(errno));
        return HANDOVER_FAILED;
    }
    /* The block before ours must have been read first. */
    if (!self) wait_read(fd, pid, path);
    if (replace_content(fd, block, (size_t)len) < 0) {
        say("soloexec: rearg_process fwrite %s: %s.\n", path, strerror(errno));
        close(fd);
        return HANDOVER_FAILED;
    }
    /* Marked unread for another process only, since the caller never waits
     * for itself; the mark keeps the file's other mode bits.
     * The access time goes first, so that a marked file is never taken for
     * read. */
    if (!self) {
        const struct timespec times[2] = {{0, 0}, {0, UTIME_OMIT}};
        futimens(fd, times);
    }
    struct stat st;
    if (fstat(fd, &st) == 0) {
        mode_t mode = st.st_mode & 07777;
        mode = self ? mode & ~S_IXUSR : mode | S_IXUSR;
        if (mode != (st.st_mode & 07777)) fchmod(fd, mode);
    }
    close(fd);
    if (kill(pid, SIGUSR1) < 0) return errno == ESRCH ? HANDOVER_GONE : HANDOVER_FAILED;
    return HANDED_OVER;
}
