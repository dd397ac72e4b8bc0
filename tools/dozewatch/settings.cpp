// settings.cpp - command line of dozewatch.
#include "settings.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <orglib/msg.h>

// Turns the command line into a DozewatchSettings. settings_default() has to run first, because
// parse_options() writes only the fields whose options appear and leaves the rest as they were.
// Whether -i and -a were given is noted during the loop and weighed after it, so their order does
// not matter. A rejected argument returns at once, with the earlier options already stored.
static const char usage_line[] =
    "Usage: dozewatch [-s command] [-u n] [-U n] [-i n [-i n ..]] [-a] [-n] "
    "[-d] [-c n]\n";

void settings_default(DozewatchSettings *s) {
    // Clears debug and the whole watched_irqs table, so that only the defaults other than zero
    // need setting below.
    memset(s, 0, sizeof *s);
    s->unused_timeout = 120;
    s->sleep_command = "echo 1 > /proc/sys/pm/sleep";
    s->check_period = 10;
    s->autoprobe = true;
    s->daemonize = true;
}

ParseResult parse_options(int argc, char **argv, DozewatchSettings *s) {
    static const option longopts[] = {
        {"nodaemon", no_argument, nullptr, 'n'},
        {"unused", required_argument, nullptr, 'u'},
        {"ac-unused", required_argument, nullptr, 'U'},
        {"irq", required_argument, nullptr, 'i'},
        {"help", no_argument, nullptr, 'h'},
        {"sleep-command", required_argument, nullptr, 's'},
        {"auto", no_argument, nullptr, 'a'},
        {"check-period", required_argument, nullptr, 'c'},
        {nullptr, 0, nullptr, 0},
    };
    bool irq_given = false, auto_given = false;
    optind = 0; // full re-initialisation in glibc
    for (;;) {
        int c = getopt_long(argc, argv, "ndu:U:wi:hac:s:", longopts, nullptr);
        if (c == -1) break;
        switch (c) {
        case 'n': s->daemonize = false; break;
        case 'd': s->debug = true; break;
        case 'u': s->unused_timeout = atoi(optarg); break;
        // -U consumes its argument and -w has none; both are accepted and change nothing.
        case 'U':
        case 'w': break;
        case 'i': {
            int n = atoi(optarg);
            // Checked before the store because n indexes watched_irqs: 254 is the last number
            // accepted.
            if (n < 0 || n >= IRQ_COUNT) {
                msg_error("bad irq number %d", n);
                return PARSE_FAIL;
            }
            s->watched_irqs[n] = true;
            irq_given = true;
            break;
        }
        case 'h': fputs(usage_line, stdout); return PARSE_HELP;
        case 's': s->sleep_command = optarg; break;
        case 'a': auto_given = true; break;
        case 'c':
            s->check_period = atoi(optarg);
            if (s->check_period <= 0) {
                msg_error("bad sleep time %d", s->check_period);
                return PARSE_FAIL;
            }
            break;
        default: // getopt_long has already said what was wrong
            break;
        }
    }
    // "-i 5" alone switches to watching by number; "-a -i 5" keeps autoprobe on.
    if (irq_given && !auto_given) s->autoprobe = false;
    // glibc's getopt_long moves plain words behind the options, so a stray word in front of an
    // option is found here too.
    if (optind < argc) {
        fputs(usage_line, stderr);
        return PARSE_FAIL;
    }
    return PARSE_RUN;
}
