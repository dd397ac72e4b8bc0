// idle.cpp - idle accounting of dozewatch.
#include "idle.h"

#include <limits.h>

// Keeps the count of quiet seconds that decides when sleep is due, and clears it on activity,
// after a sleep command and after an unexpectedly long nap.
void idle_scanned(IdleState *st, bool activity, int check_period) {
    if (activity)
        st->idle = 0;
    else if (st->idle <= INT_MAX - check_period) // -u takes any number
        st->idle += check_period;
}

bool idle_due(const IdleState *st, int unused_timeout) {
    return st->idle >= unused_timeout;
}

void idle_slept(IdleState *st) {
    st->idle = 0;
    st->have_wake = false;
}

long idle_woke(IdleState *st, time_t now, int check_period) {
    long gap = 0;
    // With a period of 10, a gap of 11 is an ordinary nap and 12 a suspend.
    if (st->have_wake && now - st->last_wake > (time_t)check_period + 1) {
        gap = (long)(now - st->last_wake);
        st->idle = 0;
    }
    st->have_wake = true;
    st->last_wake = now;
    return gap;
}
