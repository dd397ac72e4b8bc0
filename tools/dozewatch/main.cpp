/* main.cpp - dozewatch - suspends the device after a period without user input.
 *
 * Every check period the interrupt counters of the input devices are read;
 * when none moved for unused_timeout seconds the sleep command runs through
 * the shell.  SIGHUP re-reads the sleep time from /etc/dozewatch.conf.
 */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <orglib/msg.h>

#include "config.h"
#include "idle.h"
#include "interrupts.h"
#include "scan.h"
#include "settings.h"

#define PID_PATH "/var/run/dozewatch.pid"

// The handler only raises the flag: reading the file and logging are not
// safe inside a signal handler, so the loop does the reload.
static volatile sig_atomic_t reload_pending;

static void on_hup(int) {
    reload_pending = 1;
}

// Only a positive value replaces the limit. Unlike at start, 0 does not
// end a running daemon: anything but a positive value keeps the limit.
static void reload_config(DozewatchSettings *s) {
    reload_pending = 0;
    int t = read_sleeptime(CONFIG_PATH);
    if (t > 0) {
        s->unused_timeout = t;
    } else if (t == SLEEPTIME_BAD) {
        msg_log(LOG_WARNING, "bad sleeptime in %s; keeping %d", CONFIG_PATH, s->unused_timeout);
    }
}

// perror() as the device printed it: the failed call's name, no program
// name in front (on standard error, and in the log once it is open).
static void fail_call(const char *what) {
    msg_name(nullptr);
    msg_perror("%s", what);
    msg_name("dozewatch");
}

// Sleeps the whole period.  A SIGHUP wakes nanosleep early; the reload is
// done and the rest of the period is slept, so that a signal never counts
// as quiet time.
static void nap(DozewatchSettings *s) {
    timespec req = {s->check_period, 0}, rem;
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) {
        if (reload_pending) reload_config(s);
        req = rem;
    }
}

static void run_sleep_command(const DozewatchSettings *s) {
    if (s->debug) printf("Going to bad\n");
    msg_log(LOG_NOTICE, "forcing sleep");
    fflush(nullptr); // the shell would otherwise inherit unwritten output
    if (system(s->sleep_command) != 0) msg_log(LOG_ERR, "%s failed", s->sleep_command);
}

[[noreturn]] static void watch_loop(DozewatchSettings *s) {
    ScanState scan = {};
    IdleState idle = {};
    for (;;) {
        if (reload_pending) reload_config(s);
        FILE *f = open_interrupts();
        if (!f) {
            fail_call(INTERRUPTS_PATH);
            exit(1);
        }
        bool activity = scan_interrupts(&scan, s, f);
        fclose(f);
        idle_scanned(&idle, activity, s->check_period);
        if (activity) {
            if (s->debug) fprintf(stderr, "Event happened\n");
        } else {
            // With the default period of 10 s, every quiet scan.
            if (s->debug && idle.idle % 10 == 0) {
                printf("Total unused = %d\n", idle.idle);
                fflush(stdout);
            }
            if (idle_due(&idle, s->unused_timeout)) {
                run_sleep_command(s);
                idle_slept(&idle);
            }
        }
        nap(s);
        long gap = idle_woke(&idle, time(nullptr), s->check_period);
        if (gap) msg_log(LOG_NOTICE, "%li sec sleep; resetting timer", gap);
    }
}

static int write_pid_file(void) {
    FILE *f = fopen(PID_PATH, "w");
    if (!f) return -1;
    fprintf(f, "%i\n", (int)getpid());
    return fclose(f) == 0 ? 0 : -1;
}

int main(int argc, char **argv) {
    struct sigaction sa = {};
    sa.sa_handler = on_hup; // no SA_RESTART: the nap must see the signal
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);

    msg_name("dozewatch");
    DozewatchSettings s;
    settings_default(&s);
    switch (parse_options(argc, argv, &s)) {
    case PARSE_RUN: break;
    case PARSE_HELP: return 0;
    case PARSE_FAIL: return 1;
    }

    int t = read_sleeptime(CONFIG_PATH);
    if (t == SLEEPTIME_BAD) {
        msg_error("bad sleeptime in %s", CONFIG_PATH);
        return 1;
    }
    if (t == 0) // the file switches the daemon off
        return 0;
    if (t > 0) s.unused_timeout = t;

    msg_syslog(LOG_DAEMON); // ident "dozewatch", LOG_PID
    if (s.daemonize) {
        if (daemon(0, 0) != 0) {
            fail_call("daemon");
            return 1;
        }
        if (write_pid_file() != 0) {
            msg_log(LOG_WARNING, "unable to write %s", PID_PATH);
            return 1;
        }
    }
    watch_loop(&s);
}
