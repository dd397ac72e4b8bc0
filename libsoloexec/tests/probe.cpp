/* probe.cpp - soloexec_probe - a program that uses libsoloexec the way the organiser's
 * programs do, for the tests and the benchmark.
 *
 * As an instance (the default) it registers a callback that appends one line
 * per call to $SOLOEXEC_PROBE_LOG and runs a poll loop on soloexec_fd():
 *   start pid=P sigchld=default|ignored mask=empty|USR2,... fds=3,4
 * (mask: the signals blocked at the start, by their abbreviations)
 *   leaked=<descriptors the registration left open across exec>
 *   call pid=P argc=N usr1=free|blocked depth=1 [word] [word]...
 * A word "--quit" ends it, "--sleep" keeps the callback busy for a second
 * ("--long-sleep" for three),
 * "--launch PATH [ARG]" calls rerun_or_run(PATH [ARG]) from the callback.
 * $SOLOEXEC_PROBE_ACK names a fifo that gets a line per call;
 * $SOLOEXEC_PROBE_DELAY_MS delays the registration.  It ends by
 * itself after $SOLOEXEC_PROBE_TIMEOUT seconds (default 30).
 *
 * With SOLOEXEC_PROBE_OWN=1 it does not use the library's receiving side:
 * its own SIGUSR1 handler sets a flag, and its loop reads /tmp/<name>.arg
 * (name: argv[0]'s last component) and logs the same call lines.
 *
 * With SOLOEXEC_PROBE_SEND=rerun or rerun_or_run it is a launcher instead:
 * it ignores SIGCHLD and blocks SIGUSR2 (as the organiser's launchers may),
 * calls the operation with its own arguments and prints
 *   "<result>" or "-1 <error text>"
 * exiting 0 unless the result was -1.
 */
#include "own_arg_file.h"
#include "soloexec.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

static const char *log_path;
static int ack_fd = -1;
static bool quit;
static int depth;

static void log_line(const std::string &line) {
    if (!log_path) return;
    int fd = open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string l = line + "\n";
    if (write(fd, l.data(), l.size()) < 0) perror("probe: log");
    close(fd);
}

static std::string open_fds(bool only_inheritable) {
    std::string out;
    for (int fd = 3; fd < 256; fd++) {
        int flags = fcntl(fd, F_GETFD);
        if (flags < 0 || (only_inheritable && (flags & FD_CLOEXEC))) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(fd);
    }
    return out;
}

static void busy(int seconds) {
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

static int on_args(int argc, char **argv, void *) {
    depth++;
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    std::string line = "call pid=" + std::to_string(getpid()) + " argc=" + std::to_string(argc) +
                       " usr1=" + (sigismember(&now, SIGUSR1) ? "blocked" : "free") +
                       " depth=" + std::to_string(depth);
    for (int i = 0; i < argc; i++) line += std::string(" [") + argv[i] + "]";
    if (argv[argc] != nullptr) line += " UNTERMINATED";
    log_line(line);
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--quit"))
            quit = true;
        else if (!strcmp(argv[i], "--sleep"))
            busy(1);
        else if (!strcmp(argv[i], "--long-sleep"))
            busy(3);
        else if (!strcmp(argv[i], "--launch") && i + 1 < argc) {
            char *vec[] = {argv[i + 1], i + 2 < argc ? argv[i + 2] : nullptr, nullptr};
            log_line("launched " + std::to_string(rerun_or_run(vec)));
            break;
        }
    }
    if (ack_fd >= 0 && write(ack_fd, "\n", 1) < 0) perror("probe: ack");
    depth--;
    return 0;
}

static int send(const char *op, char **argv) {
    bool plain_rerun = !strcmp(op, "rerun");
    unsetenv("SOLOEXEC_PROBE_SEND"); // what it starts is an instance
    signal(SIGCHLD, SIG_IGN);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigprocmask(SIG_BLOCK, &usr2, nullptr);
    int r = plain_rerun ? rerun(argv) : rerun_or_run(argv);
    if (r == -1)
        printf("-1 %s\n", strerror(errno));
    else
        printf("%d\n", r);
    return r == -1;
}

static volatile sig_atomic_t usr1_came;

static void on_usr1(int) {
    usr1_came = 1;
}

/* The hand-over read the way a program without the library may read it. */
static void read_own_arg(const char *argv0) {
    const char *slash = strrchr(argv0, '/');
    const char *name = slash ? slash + 1 : argv0;
    char block[4097];
    char *words[100];
    int argc = read_own_arg_file(name, block, sizeof block, words);
    std::string path = std::string("/tmp/") + name + ".arg";
    if (argc == -1) return log_line("own: cannot open " + path);
    if (argc < 0) return log_line("own: nothing in " + path);
    on_args(argc, words, nullptr);
}

static std::string mask_text(const sigset_t &mask) {
    std::string out;
    for (int s = 1; s < NSIG; s++) {
        if (sigismember(&mask, s) != 1) continue;
        const char *name = sigabbrev_np(s);
        if (!out.empty()) out += ",";
        out += name ? name : std::to_string(s);
    }
    return out.empty() ? "empty" : out;
}

int main(int argc, char **argv) {
    if (const char *op = getenv("SOLOEXEC_PROBE_SEND")) return argc < 2 ? 2 : send(op, argv + 1);
    const char *own = getenv("SOLOEXEC_PROBE_OWN");
    bool own_handler = own && !strcmp(own, "1");

    log_path = getenv("SOLOEXEC_PROBE_LOG");
    const char *t = getenv("SOLOEXEC_PROBE_TIMEOUT");
    int timeout_ms = (t ? atoi(t) : 30) * 1000;

    struct sigaction old_chld;
    sigaction(SIGCHLD, nullptr, &old_chld);
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    std::string inherited = open_fds(false);
    log_line("start pid=" + std::to_string(getpid()) +
             " sigchld=" + (old_chld.sa_handler == SIG_IGN ? "ignored" : "default") +
             " mask=" + mask_text(mask) + " fds=" + inherited);
    std::string inheritable_before = open_fds(true);

    if (const char *ack = getenv("SOLOEXEC_PROBE_ACK")) ack_fd = open(ack, O_WRONLY | O_CLOEXEC);
    /* A program that takes its time before it registers. */
    if (const char *d = getenv("SOLOEXEC_PROBE_DELAY_MS")) {
        struct timespec ts = {atoi(d) / 1000, atoi(d) % 1000 * 1000000L};
        while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
        }
    }
    if (own_handler) {
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_usr1;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR1, &sa, nullptr);
        on_args(argc, argv, nullptr);
    } else {
        if (soloexec_callback(argc, argv, on_args, nullptr) < 0) return 2;
        std::string inheritable_after = open_fds(true);
        log_line("leaked=" +
                 (inheritable_after == inheritable_before ? std::string() : inheritable_after));
    }

    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!quit) {
        if (own_handler) {
            struct timespec slice = {0, 20 * 1000000L};
            nanosleep(&slice, nullptr);
            if (usr1_came) {
                usr1_came = 0;
                read_own_arg(argv[0]);
            }
        } else {
            struct pollfd p = {soloexec_fd(), POLLIN, 0};
            if (poll(&p, 1, 100) > 0) soloexec_dispatch();
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >
            timeout_ms)
            return 3;
    }
    return 0;
}
