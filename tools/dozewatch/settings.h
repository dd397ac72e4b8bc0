/*
 * settings.h - what dozewatch is told to do, and its command line.
 */
#ifndef DOZEWATCH_SETTINGS_H
#define DOZEWATCH_SETTINGS_H

/* Interrupt numbers that can be watched: 0 to IRQ_COUNT - 1, the lines of
 * the device's interrupt controllers; -i refuses others, and counts of
 * higher numbers are not kept. */
enum { IRQ_COUNT = 255 };

struct DozewatchSettings {
    int unused_timeout;        /* idle seconds before the sleep command */
    const char *sleep_command; /* run through the shell; not owned */
    int check_period;          /* seconds between scans, > 0 */
    bool autoprobe;            /* watch lines naming an input device */
    bool daemonize;            /* detach and write the pid file */
    bool debug;
    bool watched_irqs[IRQ_COUNT]; /* used when autoprobe is off */
};

/* Fills in the defaults: 120 s, "echo 1 > /proc/sys/pm/sleep", 10 s,
 * autoprobe on, daemon on, no debug, no interrupt watched. */
void settings_default(DozewatchSettings *s);

enum ParseResult {
    PARSE_RUN = 0,  /* go on and start watching */
    PARSE_HELP = 1, /* -h: usage was printed, exit status 0 */
    PARSE_FAIL = 2  /* a bad argument or leftover words: exit status 1 */
};

/* Reads the command line into s (which holds the defaults).  Messages for
 * bad arguments go through msg_error() (orglib), so the program names itself
 * with msg_name("dozewatch") first.  getopt's state is reset first, so it
 * can be called more than once in a process.  argv strings are kept, not
 * copied, for sleep_command. */
ParseResult parse_options(int argc, char **argv, DozewatchSettings *s);

#endif
