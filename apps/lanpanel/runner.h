// runner.h - running the panel's system commands through /bin/sh.
#pragma once

#include <cstddef>

enum { LAN_CAPTURE = 512 }; // the output kept: 511 bytes and a NUL

// What a command left behind.
struct LanOutput {
    char out[LAN_CAPTURE]; // the first 511 bytes of its standard output
    char err[LAN_CAPTURE]; // the first 511 bytes of its standard error
    size_t out_len;        // bytes kept in out (a NUL byte read counts)
    size_t err_len;        // bytes kept in err
    int status;            // its wait status; -1 when it could not be started
};

// Runs `command` as "sh -c command", reads its standard output and error to
// the end and then waits for it. Everything read from its standard error is
// also passed on to ours, so it still reaches the terminal or log it went to
// before; the first 511 bytes of each stream are kept in r, NUL-terminated,
// the rest is read and dropped so that a long output can't stall the child.
// A failed pipe or fork leaves both texts empty. Returns r->status.
int run_command(const char *command, LanOutput *r);

// run_command() keeping only the standard output: the first outsize - 1
// bytes in out, NUL-terminated. Returns the number of bytes kept.
size_t run_captured(const char *command, char *out, size_t outsize);

// Runs `command` as "sh -c command" and waits for it, output not captured.
// Returns the child's wait status, or -1 when it could not be started.
int run_waited(const char *command);

// A short text for a failed run: "failed: " and the first line of what the
// command wrote to standard error, else its exit status or signal; at most
// size - 1 characters in text. For the one-line outputs of the panel.
void failure_text(const LanOutput *r, char *text, size_t size);

// True when the run failed: it could not start, or ended with a non-zero
// status or by a signal. What it wrote to standard error does not count (a
// command may warn and still succeed).
bool run_failed(const LanOutput *r);
