/*
 * idle.h - counting quiet time and noticing that the device slept.
 */
#ifndef DOZEWATCH_IDLE_H
#define DOZEWATCH_IDLE_H

#include <time.h>

struct IdleState {
    int idle;         /* seconds without activity */
    bool have_wake;   /* last_wake is known */
    time_t last_wake; /* when the previous nap ended */
};

/* Records one scan: activity restarts the count, a quiet scan adds
 * check_period seconds. */
void idle_scanned(IdleState *st, bool activity, int check_period);

/* True when the quiet time has reached unused_timeout. */
bool idle_due(const IdleState *st, int unused_timeout);

/* After the sleep command ran: the count restarts and the last wake-up is
 * forgotten, so the next gap is not taken for a suspend. */
void idle_slept(IdleState *st);

/* Records the end of a nap at time now.  When the previous one ended more
 * than check_period + 1 seconds before, the device was suspended meanwhile:
 * the count restarts and the gap in seconds is returned; else 0. */
long idle_woke(IdleState *st, time_t now, int check_period);

#endif
