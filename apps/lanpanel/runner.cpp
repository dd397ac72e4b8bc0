// runner.cpp - the panel's system commands through /bin/sh, their status and failure texts.
#include "runner.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

#include <orglib/run.h>

int run_command(const char *command, LanOutput *r) {
    memset(r, 0, sizeof *r);
    RunLimits limits;
    limits.keep_out = sizeof r->out - 1;
    limits.keep_err = sizeof r->err - 1;
    // What the command says on standard error still reaches the terminal
    // or log that ours goes to.
    limits.pass_err = true;
    RunResult run;
    run_shell(command, limits, &run);
    memcpy(r->out, run.out.data(), run.out.size());
    r->out_len = run.out.size();
    memcpy(r->err, run.err.data(), run.err.size());
    r->err_len = run.err.size();
    r->status = run.status;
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
    return run_shell_waited(command);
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
