/* receive.cpp - the receiving side: registration, the SIGUSR1 handler and
 * the queue that takes hand-overs from the handler to the main loop.
 *
 * Callbacks build windows and open files, which must not interrupt the same
 * work in the main loop, so the handler only reads the arg file into a slot
 * of a small ring and writes a byte into a self-pipe.  The main loop watches
 * the pipe (soloexec_fd) and calls soloexec_dispatch, which runs the
 * callbacks in the order the hand-overs came. */
#include "soloexec.h"
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Outcome { READ_OK, OPEN_FAILED, OPEN_REFUSED, READ_EMPTY };

struct Slot {
    int outcome;
    int err;
    size_t len;
    char path[SOLOEXEC_PATH_SIZE];
    char bytes[SOLOEXEC_BLOCK_MAX + 1]; /* + the NUL split_block adds */
};

/* Hand-overs are serialised by the launchers' lock, so only a main loop
 * that is busy for a long time lets them pile up.  With every slot taken
 * the handler leaves the arg file unread (its sender waits until it is
 * read) and the main loop reads it when it frees a slot; further signals
 * in that time carry nothing new and are counted as dropped. */
const unsigned RING_SLOTS = 16;

Slot ring[RING_SLOTS];
/* Written by the handler (head, dropped, unread) or by the main loop with
 * SIGUSR1 blocked (tail, and head and unread when it reads the file
 * itself); free-running counters, used modulo RING_SLOTS. */
volatile unsigned ring_head, ring_tail, ring_dropped;
volatile bool unread;

/* Registration; changed only with SIGUSR1 blocked. */
char arg_path[SOLOEXEC_PATH_SIZE];
soloexec_arg_callback registered_callback;
void *registered_data;
pid_t owner_pid;

int pipe_fds[2] = {-1, -1};
pid_t pipe_pid;

void wake_main_loop() {
    char byte = 0;
    /* A full pipe already wakes the loop; nothing else can go wrong. */
    ssize_t n = write(pipe_fds[1], &byte, 1);
    (void)n;
}

void block_usr1(sigset_t *old) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, old);
}

void restore_mask(const sigset_t *old) {
    sigprocmask(SIG_SETMASK, old, nullptr);
}

void fill_slot(Slot *s) {
    bool refused;

    memcpy(s->path, arg_path, sizeof s->path);
    s->len = 0;
    s->err = 0;
    int fd = open_own_file(s->path, O_RDONLY, &refused);
    if (fd < 0) {
        s->outcome = refused ? OPEN_REFUSED : OPEN_FAILED;
        s->err = errno;
        return;
    }
    while (s->len < SOLOEXEC_BLOCK_MAX) {
        ssize_t n = read(fd, s->bytes + s->len, SOLOEXEC_BLOCK_MAX - s->len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) s->err = errno;
        if (n <= 0) break;
        s->len += (size_t)n;
    }
    /* Read: the next sender may replace it (see handover.cpp). */
    struct stat st;
    if (fstat(fd, &st) == 0 && (st.st_mode & S_IXUSR)) fchmod(fd, st.st_mode & 07777 & ~S_IXUSR);
    close(fd);
    s->outcome = s->len ? READ_OK : READ_EMPTY;
}

/* Registration of argv[0]'s program name into name; -1 with a message. */
int own_name(const char *path, char *name, size_t size) {
    struct stat st;
    char target[SOLOEXEC_LINK_MAX + 1];
    const char *named = path;

    if (lstat(path, &st) < 0) {
        /* A name without '/' that is not in the current folder was found
         * through PATH (a shell's "network &"): it names the program
         * itself, as a launcher names such a path. */
        if (errno == ENOENT && !strchr(path, '/') && *path) {
            copy_name(name, size, path);
            return 0;
        }
        say("soloexec: soloexec_callback lstat %s: %s\n", path, strerror(errno));
        return -1;
    }
    if (S_ISLNK(st.st_mode)) {
        if (link_target(path, target) < 0) {
            say("soloexec: soloexec_callback readlink %s: %s\n", path, strerror(errno));
            return -1;
        }
        named = target;
    }
    copy_name(name, size, path_tail(named));
    return 0;
}

} // namespace

void soloexec_signal_handler(int sig) {
    if (sig != SIGUSR1) return;
    int saved = errno;
    /* A child of run() between fork and exec still has this handler; what
     * reaches it is not a hand-over to us, and the pipe is shared. */
    if (getpid() == owner_pid) {
        if (ring_head - ring_tail >= RING_SLOTS) {
            if (unread)
                ring_dropped = ring_dropped + 1;
            else
                unread = true;
        } else {
            fill_slot(&ring[ring_head % RING_SLOTS]);
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
            ring_head = ring_head + 1;
        }
        wake_main_loop();
    }
    errno = saved;
}

SOLOEXEC_PUBLIC int soloexec_callback(int argc, char **argv, soloexec_arg_callback callback,
                                      void *data) {
    char name[SOLOEXEC_NAME_MAX + 1];

    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    if (own_name(argv[0], name, sizeof name) < 0) return -1;

    /* A forked child that registers must not share its parent's pipe. */
    if (pipe_fds[0] >= 0 && pipe_pid != getpid()) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        pipe_fds[0] = pipe_fds[1] = -1;
    }
    if (pipe_fds[0] < 0) {
        if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) < 0) {
            say("soloexec: soloexec_callback pipe: %s\n", strerror(errno));
            pipe_fds[0] = pipe_fds[1] = -1;
            return -1;
        }
        pipe_pid = getpid();
    }

    sigset_t old;
    block_usr1(&old);
    snprintf(arg_path, sizeof arg_path, "/tmp/%s.arg", name);
    registered_callback = callback;
    registered_data = data;
    owner_pid = getpid();

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = soloexec_signal_handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
    /* A program that registers takes hand-overs, also when its launcher
     * had SIGUSR1 blocked; one that came while it was blocked is
     * delivered now. */
    sigdelset(&old, SIGUSR1);
    restore_mask(&old);

    if (callback) callback(argc, argv, data);
    return 0;
}

SOLOEXEC_PUBLIC int soloexec_fd(void) {
    return pipe_pid == getpid() ? pipe_fds[0] : -1;
}

SOLOEXEC_PUBLIC int soloexec_dispatch(void) {
    int called = 0;

    if (soloexec_fd() < 0) return 0;
    char drain[64];
    while (read(pipe_fds[0], drain, sizeof drain) > 0) {
    }

    for (;;) {
        /* Copied out before the callback runs: the callback may take long,
         * call us again or register anew while more hand-overs come. */
        Slot got;
        unsigned dropped = 0;
        sigset_t old;
        block_usr1(&old);
        bool empty = ring_tail == ring_head;
        if (empty) {
            dropped = ring_dropped;
            ring_dropped = 0;
        } else {
            memcpy(&got, &ring[ring_tail % RING_SLOTS], sizeof got);
            ring_tail = ring_tail + 1;
            if (unread) {
                fill_slot(&ring[ring_head % RING_SLOTS]);
                ring_head = ring_head + 1;
                unread = false;
            }
        }
        soloexec_arg_callback callback = registered_callback;
        void *data = registered_data;
        restore_mask(&old);

        if (empty) {
            if (dropped) say("soloexec: soloexec_signal_handler: %u hand-overs dropped\n", dropped);
            return called;
        }
        switch (got.outcome) {
        case OPEN_REFUSED: say_refused("soloexec_signal_handler", got.path); continue;
        case OPEN_FAILED:
            say("soloexec: soloexec_signal_handler: fopen %s: %s\n", got.path, strerror(got.err));
            continue;
        case READ_EMPTY:
            say("soloexec: soloexec_signal_handler: fread %s: %s\n", got.path, strerror(got.err));
            continue;
        }
        char *words[SOLOEXEC_WORDS_MAX + 1];
        int argc = split_block(got.bytes, got.len, words);
        if (callback) {
            callback(argc, words, data);
            called++;
        }
    }
}
