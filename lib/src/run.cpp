// run.cpp - child programs: started, waited for, detached, or a shell
// command with its output captured.
#include <orglib/run.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <orglib/files.h>
#include <orglib/msg.h>

// Makes fd the child's descriptor target. fd is close-on-exec, and dup2
// onto itself would keep that flag, so that case clears it instead.
static void move_fd(int fd, int target) {
    if (fd == target)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, target);
}

// Puts sig at its default action; the one before goes to old unless NULL.
static void set_default(int sig, struct sigaction *old) {
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, old);
}

ChildStatusKept::ChildStatusKept() {
    set_default(SIGCHLD, &old_);
}

ChildStatusKept::~ChildStatusKept() {
    sigaction(SIGCHLD, &old_, nullptr);
}

static void close_all(std::initializer_list<int> fds) {
    for (int fd : fds) close(fd);
}

// The child's standard streams: -1 keeps ours.
struct Streams {
    bool null_in = false;
    int out = -1, err = -1;
};

// In the child: only async-signal-safe calls up to the exec (msg_perror
// after a failed one: the programs have one thread, so no lock is held).
// _exit keeps the child from flushing the parent's stdio buffers again.
[[noreturn]] static void exec_child(const char *path, const char *const argv[],
                                    const StartHow &how, const Streams &io) {
    if (io.null_in) {
        int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) move_fd(null, STDIN_FILENO);
    }
    if (io.out >= 0) move_fd(io.out, STDOUT_FILENO);
    if (io.err >= 0) move_fd(io.err, STDERR_FILENO);
    for (int sig : how.default_signals) set_default(sig, nullptr);
    if (how.unblock_all) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    }
    if (how.umask >= 0) umask((mode_t)how.umask);
    char *const *args = const_cast<char *const *>(argv);
    if (how.search_path)
        execvp(path, args);
    else
        execv(path, args);
    if (how.exec_failed) msg_perror("%s", how.exec_failed);
    _exit(1);
}

static pid_t spawn(const char *path, const char *const argv[], const StartHow &how,
                   const Streams &io) {
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) exec_child(path, argv, how, io);
    return pid;
}

pid_t start_program(const char *path, const char *const argv[], const StartHow &how) {
    return spawn(path, argv, how, Streams());
}

int wait_child(pid_t pid, void (*interrupted)(void *), void *data) {
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
        if (interrupted) interrupted(data);
    }
    return status;
}

int run_program(const char *path, const char *const argv[], const StartHow &how) {
    ChildStatusKept keep_status;
    pid_t pid = start_program(path, argv, how);
    return pid < 0 ? -1 : wait_child(pid);
}

int run_shell_waited(const char *command) {
    const char *argv[] = {"sh", "-c", command, nullptr};
    return run_program("/bin/sh", argv, StartHow());
}

int start_detached(const char *path, const char *const argv[], const StartHow &how) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // the grandchild (or a failed fork) no longer concerns us
        if (fork() != 0) _exit(0);
        exec_child(path, argv, how, Streams());
    }
    // Only this child: the caller's other children must not hold us here.
    wait_child(child);
    return 0;
}

int run_shell(const char *command, const RunLimits &limits, RunResult *r) {
    ChildStatusKept keep_status;
    r->out.clear();
    r->err.clear();
    r->status = -1;
    int o[2], e[2];
    if (pipe2(o, O_CLOEXEC) < 0) return -1;
    if (pipe2(e, O_CLOEXEC) < 0) {
        int err = errno;
        close_all({o[0], o[1]});
        errno = err;
        return -1;
    }
    Streams io;
    io.null_in = limits.null_stdin;
    io.out = o[1];
    io.err = e[1];
    const char *argv[] = {"sh", "-c", command, nullptr};
    pid_t pid = spawn("/bin/sh", argv, StartHow(), io);
    if (pid < 0) {
        int err = errno;
        close_all({o[0], o[1], e[0], e[1]});
        errno = err;
        return -2;
    }
    close_all({o[1], e[1]});
    struct pollfd p[2] = {{o[0], POLLIN, 0}, {e[0], POLLIN, 0}};
    std::string *text[2] = {&r->out, &r->err};
    const size_t keep[2] = {limits.keep_out, limits.keep_err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(p[i].fd);
                p[i].fd = -1;
                open_pipes--;
                continue;
            }
            size_t room = keep[i] - text[i]->size();
            text[i]->append(buf, (size_t)n < room ? (size_t)n : room);
            if (i == 1 && limits.pass_err) write_all(STDERR_FILENO, buf, (size_t)n);
        }
    }
    for (auto &q : p)
        if (q.fd >= 0) close(q.fd);
    r->status = wait_child(pid);
    return 0;
}
