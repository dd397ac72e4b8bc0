// kill_points.h - an operation run in a child process under ptrace and
// ended with SIGKILL at a chosen system-call stop. Files change only
// through system calls, so killing at every stop of a run tries every
// state a kill -9 can leave them in:
//
//   std::vector<SyscallStop> stops;
//   ASSERT_EQ(trace_stops(op, &stops), 0);          // a whole run
//   for (size_t k = 0; k < stops.size(); k++)
//       ASSERT_GE(kill_at_stop(op, k, false), 0);   // killed at stop k
//
// The child stops before and after each system call. kill_at_stop kills
// it at stop k itself (during false), or lets it go on from there and
// kills it at once (during true): a kill that lands while that call runs,
// which cuts a large write part-way. The child runs op and _exits, so the
// parent's atexit handlers (and the sanitizers' leak check) never run in it.
#pragma once

#include <csignal>
#include <functional>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One stop: the system call's number and, at its entry, its arguments.
struct SyscallStop {
    bool entry = false;
    long long nr = -1;
    unsigned long long args[6] = {};
};

namespace kill_points_detail {

// Runs op traced. kill_at: the stop to kill at, or -1 to let it end;
// stops (may be null) gets each stop passed. Returns 1 when SIGKILL ended
// the child, 0 when it ended by itself, -1 when tracing failed.
inline int run(const std::function<void()> &op, long kill_at, bool during,
               std::vector<SyscallStop> *stops) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) < 0) _exit(111);
        raise(SIGSTOP);
        op();
        _exit(0);
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st) ||
        ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               (void *)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    long n = 0;
    int signal = 0;
    bool killed = false, kill_on_resume = false;
    for (;;) {
        if (!killed && ptrace(PTRACE_SYSCALL, pid, nullptr, (void *)(long)signal) < 0) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (!killed && kill_on_resume) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (waitpid(pid, &st, 0) != pid) return -1;
        if (WIFEXITED(st)) return WEXITSTATUS(st) == 111 ? -1 : 0;
        if (WIFSIGNALED(st)) return WTERMSIG(st) == SIGKILL ? 1 : 0;
        if (killed) continue; // a stop reached before the kill: it dies from there
        signal = 0;
        if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(st); // the child's own signal goes through
            continue;
        }
        if (stops) {
            struct __ptrace_syscall_info info = {};
            SyscallStop s;
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, (void *)sizeof info, &info) > 0) {
                s.entry = info.op == PTRACE_SYSCALL_INFO_ENTRY;
                if (s.entry) {
                    s.nr = (long long)info.entry.nr;
                    for (int i = 0; i < 6; i++) s.args[i] = info.entry.args[i];
                }
            }
            stops->push_back(s);
        }
        if (n++ == kill_at) {
            if (during) {
                kill_on_resume = true;
            } else {
                kill(pid, SIGKILL);
                killed = true;
            }
        }
    }
}

} // namespace kill_points_detail

// Runs op to its end, noting each stop. Returns 0, or -1 when the child
// could not be traced or was killed.
inline int trace_stops(const std::function<void()> &op, std::vector<SyscallStop> *stops) {
    stops->clear();
    return kill_points_detail::run(op, -1, false, stops) == 0 ? 0 : -1;
}

// Runs op and kills it at stop k (see above). Returns 1 when the kill
// ended it, 0 when op ended first, -1 when tracing failed.
inline int kill_at_stop(const std::function<void()> &op, size_t k, bool during) {
    return kill_points_detail::run(op, (long)k, during, nullptr);
}
