/* startup_list.h - the programs of ~/.wmx/.startup. */
#ifndef ZUSM_STARTUP_LIST_H
#define ZUSM_STARTUP_LIST_H

#include <cstdio>

/* A line holds at most 127 characters with its newline. */
enum { STARTUP_LINE_MAX = 128 };

/* Called for each usable line: path is the first word, arg the second or
 * NULL.  Both are valid only during the call. */
typedef void (*startup_launch_fn)(const char *path, const char *arg, void *data);

/* Reads the start-up list from f and calls launch for every line that has a
 * first word, in file order; only the first two words of a line count.  A
 * line longer than the limit is reported ("zusm: .startup line too long,
 * skipped") and skipped whole.  Returns the number of launch calls. */
int read_startup_list(FILE *f, startup_launch_fn launch, void *data);

/* Starts every program of ~/.wmx/.startup through rerun_or_run, writing
 * "zusm: soloexec <path> <arg>" for each.  A missing file starts nothing.
 * Returns the number of programs handed on, or -1 when there is no list. */
int run_startup_list(void);

#endif
