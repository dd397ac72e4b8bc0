/*
 * config.h - the "sleeptime" key of /etc/dozewatch.conf.
 *
 * Only the first two words of the file count: the key "sleeptime" and a
 * decimal number of seconds (0 switches the daemon off).
 */
#ifndef DOZEWATCH_CONFIG_H
#define DOZEWATCH_CONFIG_H

#include <stdio.h>

#define CONFIG_PATH "/etc/dozewatch.conf"

enum {
    SLEEPTIME_NONE = -1, /* no file, or the first key is not "sleeptime" */
    SLEEPTIME_BAD = -2   /* "sleeptime" with a missing or malformed value */
};

/* Reads the first key and value from f.  The key holds at most 15
 * characters (a longer one is not "sleeptime"), the value at most 7 digits
 * and nothing else.  Returns the value (0 to 9999999), SLEEPTIME_NONE or
 * SLEEPTIME_BAD. */
int parse_sleeptime(FILE *f);

/* parse_sleeptime() on the file at path; SLEEPTIME_NONE when it cannot be
 * opened. */
int read_sleeptime(const char *path);

#endif
