// say.h - the panel's progress and status lines on standard output, exactly as they
// stand (some end without a newline), flushed at once so that a log of a run
// keeps its order beside the output of the commands it starts. Failures of
// the panel's own calls go through orglib's msg_perror() instead.
#pragma once

// printf-style; the format is always ours, user text goes in as "%s".
void lan_say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
