// The panel's one message helper: progress and failure lines go to standard
// output (the panel shows no alerts), flushed at once so that a log of a run
// keeps its order beside the output of the commands it starts.
#pragma once

// printf-style; the format is always ours, user text goes in as "%s".
void lan_say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
