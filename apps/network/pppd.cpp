// pppd.cpp - the pppd child.
#include "pppd.h"

#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

// Forks a child that drops this program's descriptors and signal state, then turns into pppd.
const char *const PPPD_PATH = "/usr/sbin/pppd";

pid_t spawn_pppd() {
    pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only async-signal-safe calls from here to the exec.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    // The range from 3 to ~0u takes in every descriptor above standard error; where the kernel
    // refuses the call, the loop closes them one by one up to the process limit.
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < max; fd++) close((int)fd);
    }
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; sig++) sigaction(sig, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setpgid(0, 0) == 0) execl(PPPD_PATH, "pppd", "call", "network", (char *)nullptr);
    _exit(0);
}
