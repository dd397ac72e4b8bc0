// todo_dates.cpp - day ends and date presets of the to-do windows.
#include "todo_dates.h"

// Computes local day ends with mktime, which rolls overflowing days over, and clamps them to 1970
// through LAST_USER_YEAR. The presets only adjust the day number and leave changes of month and
// year to that rolling.
static time_t raw_day_end(int year, int month, int day) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

time_t day_end(int year, int month, int day) {
    time_t first = raw_day_end(1970, 1, 1);
    time_t last = raw_day_end(LAST_USER_YEAR, 12, 31);
    if (year < 1970) return first;
    // The year after the limit still goes through mktime, since a day below range can roll back:
    // 2038, 1, 0 is 31 December 2037.
    if (year > LAST_USER_YEAR + 1) return last;
    time_t t = raw_day_end(year, month, day);
    if (t == (time_t)-1 || t > last) return last;
    return t < first ? first : t;
}

time_t preset_day_end(DatePreset preset, time_t now) {
    struct tm tm;
    localtime_r(&now, &tm);
    int day = tm.tm_mday;
    if (preset == PRESET_TOMORROW) day += 1;
    // tm_wday counts from Sunday as 0, so a Wednesday (3) adds 3 and a Saturday adds 0.
    if (preset == PRESET_THIS_WEEK) day += 6 - tm.tm_wday;
    return day_end(tm.tm_year + 1900, tm.tm_mon + 1, day);
}

void date_ymd(time_t t, time_t now, int &year, int &month, int &day) {
    if (t == 0) t = now;
    struct tm tm;
    localtime_r(&t, &tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
}

std::string format_date(time_t t, const char *format, size_t max) {
    struct tm tm;
    localtime_r(&t, &tm);
    std::string buf(max, '\0');
    size_t n = strftime(&buf[0], max, format, &tm);
    // strftime returns 0 when the result does not fit in max, which leaves an empty string.
    buf.resize(n);
    return buf;
}

time_t date_popup_value(int item, bool completed, time_t now) {
    switch (item) {
    case 0: return completed ? now : preset_day_end(PRESET_TODAY, now);
    case 1: return preset_day_end(PRESET_TOMORROW, now);
    case 2: return preset_day_end(PRESET_THIS_WEEK, now);
    default: return 0;
    }
}
