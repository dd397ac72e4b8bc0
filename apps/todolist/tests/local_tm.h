// local_tm.h - a broken-down local time for the date tests; tm_isdst is -1 so that
// mktime decides daylight saving for the zone the test has set.
#pragma once

#include <ctime>

inline struct tm tm_of(int y, int mo, int d, int h, int mi, int s) {
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return tm;
}
