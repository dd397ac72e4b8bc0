// clock.cpp - time for deadlines.
#include <orglib/clock.h>

#include <time.h>

long long monotonic_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}
