// run.cpp - a shell command as a child with its output captured.
#include <orglib/run.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <orglib/files.h>

// Makes fd the child's descriptor target. fd is close-on-exec, and dup2
// onto itself would keep that flag, so that case clears it instead.
static void move_fd(int fd, int target) {
    if (fd == target)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, target);
}

ChildStatusKept::ChildStatusKept() {
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, &old_);
}

ChildStatusKept::~ChildStatusKept() {
    sigaction(SIGCHLD, &old_, nullptr);
}

static void close_all(std::initializer_list<int> fds) {
    for (int fd : fds) close(fd);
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
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        close_all({o[0], o[1], e[0], e[1]});
        errno = err;
        return -2;
    }
    if (pid == 0) {
        // Only async-signal-safe calls up to the exec; _exit keeps the
        // child from flushing the parent's stdio buffers a second time.
        if (limits.null_stdin) {
            int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (null >= 0) move_fd(null, STDIN_FILENO);
        }
        move_fd(o[1], STDOUT_FILENO);
        move_fd(e[1], STDERR_FILENO);
        execl("/bin/sh", "sh", "-c", command, (char *)nullptr);
        _exit(1);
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
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    r->status = status;
    return 0;
}
