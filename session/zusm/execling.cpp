/* execling.cpp - double fork, so started programs belong to init. */
#include "execling.h"

#include <cerrno>
#include <orglib/msg.h>
#include <sys/wait.h>
#include <unistd.h>

int execling(const char *path, const char *first, const char *second) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (fork() != 0) _exit(0); // the grandchild (or a failed fork) no longer concerns us
        char *argv[] = {const_cast<char *>(path), const_cast<char *>(first),
                        first ? const_cast<char *>(second) : nullptr, nullptr};
        execv(path, argv);
        msg_perror("execling %s", path);
        _exit(1);
    }
    // Wait for this child only: the session's other children (started by the
    // single-instance library) must never block us here.  With SIGCHLD
    // ignored the kernel reaps the child itself and waitpid ends with ECHILD
    // once it is gone, which is as good as collecting it.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
