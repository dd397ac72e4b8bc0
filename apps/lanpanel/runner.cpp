#include "runner.h"

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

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

size_t run_captured(const char *command, char *out, size_t outsize) {
    memset(out, 0, outsize);
    int fds[2];
    if (pipe(fds) < 0) return 0;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        if (fds[1] != STDOUT_FILENO) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[1]);
        }
        exec_shell(command);
    }
    close(fds[1]);
    size_t kept = 0;
    char sink[4096];
    for (;;) {
        char *dst = kept + 1 < outsize ? out + kept : sink;
        size_t room = kept + 1 < outsize ? outsize - 1 - kept : sizeof sink;
        ssize_t n = read(fds[0], dst, room);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (dst == out + kept) kept += (size_t)n;
    }
    close(fds[0]);
    wait_child(pid);
    return kept;
}

int run_waited(const char *command) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) exec_shell(command);
    return wait_child(pid);
}
