// Running the panel's system commands through /bin/sh.
#pragma once

#include <cstddef>

enum { LAN_CAPTURE = 512 }; // the output kept: 511 bytes and a NUL

// Runs `command` as "sh -c command", reads its standard output to the end
// (standard error is left alone) and then waits for it. The first
// outsize - 1 bytes are kept in out, NUL-terminated; the rest is read and
// dropped, so a long output can't stall the child. Returns the number of
// bytes kept; a failed pipe or fork counts as a child that printed nothing
// (0, out empty).
size_t run_captured(const char *command, char *out, size_t outsize);

// Runs `command` as "sh -c command" and waits for it, output not captured.
// Returns the child's wait status, or -1 when it could not be started.
int run_waited(const char *command);
