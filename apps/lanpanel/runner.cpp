#include "runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <orglib/files.h>

// A launcher that ignores SIGCHLD (the session manager does) leaves it
// ignored here too, and then the kernel reaps our commands before their
// status can be read: while one runs, SIGCHLD is at its default.
class ChildStatusKept {
  public:
    ChildStatusKept() {
        struct sigaction dfl;
        memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGCHLD, &dfl, &old_);
    }
    ~ChildStatusKept() { sigaction(SIGCHLD, &old_, nullptr); }
    ChildStatusKept(const ChildStatusKept &) = delete;
    ChildStatusKept &operator=(const ChildStatusKept &) = delete;

  private:
    struct sigaction old_;
};

static int wait_child(pid_t pid) {
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

// Only async-signal-safe calls between fork and exec; _exit keeps the child
// from flushing the parent's stdio buffers a second time.
static void exec_shell(const char *command) {
    execl("/bin/sh", "sh", "-c", command, (char *)nullptr);
    _exit(1);
}

// Makes fd the child's descriptor target. The pipes are close-on-exec, and
// dup2 onto itself would keep that flag, so that case clears it instead.
static void move_fd(int fd, int target) {
    if (fd == target)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, target);
}

// Appends what was read to a kept text until it holds size - 1 bytes.
static void keep(char *text, size_t size, size_t *len, const char *buf, size_t n) {
    size_t room = size - 1 - *len;
    if (n > room) n = room;
    memcpy(text + *len, buf, n);
    *len += n;
}

int run_command(const char *command, LanOutput *r) {
    memset(r, 0, sizeof *r);
    r->status = -1;
    ChildStatusKept keep_status;
    int o[2], e[2];
    if (pipe2(o, O_CLOEXEC) < 0) return -1;
    if (pipe2(e, O_CLOEXEC) < 0) {
        close(o[0]);
        close(o[1]);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(o[0]);
        close(o[1]);
        close(e[0]);
        close(e[1]);
        return -1;
    }
    if (pid == 0) {
        move_fd(o[1], STDOUT_FILENO);
        move_fd(e[1], STDERR_FILENO);
        exec_shell(command);
    }
    close(o[1]);
    close(e[1]);
    // Both pipes are read as data comes, so a child that fills one while
    // the other is quiet never blocks.
    pollfd p[2] = {{o[0], POLLIN, 0}, {e[0], POLLIN, 0}};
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
            if (i == 0) {
                keep(r->out, sizeof r->out, &r->out_len, buf, (size_t)n);
            } else {
                keep(r->err, sizeof r->err, &r->err_len, buf, (size_t)n);
                write_all(STDERR_FILENO, buf, (size_t)n);
            }
        }
    }
    for (auto &q : p)
        if (q.fd >= 0) close(q.fd);
    r->status = wait_child(pid);
    return r->status;
}

size_t run_captured(const char *command, char *out, size_t outsize) {
    LanOutput r;
    run_command(command, &r);
    size_t n = r.out_len;
    if (n > outsize - 1) n = outsize - 1;
    memcpy(out, r.out, n);
    memset(out + n, 0, outsize - n);
    return n;
}

int run_waited(const char *command) {
    ChildStatusKept keep_status;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) exec_shell(command);
    return wait_child(pid);
}

bool run_failed(const LanOutput *r) {
    return r->status != 0;
}

void failure_text(const LanOutput *r, char *text, size_t size) {
    if (r->err_len > 0) {
        int line = (int)strcspn(r->err, "\n");
        snprintf(text, size, "failed: %.*s", line, r->err);
    } else if (r->status == -1) {
        snprintf(text, size, "failed: not started");
    } else if (WIFSIGNALED(r->status)) {
        snprintf(text, size, "failed: signal %d", WTERMSIG(r->status));
    } else {
        snprintf(text, size, "failed: exit status %d", WEXITSTATUS(r->status));
    }
}
