// date.cpp - calendar arithmetic for Zivu's date and month view.
#include "zivu/date.h"

#include <time.h>

// Keeps a year, month and day and does its arithmetic by turning them into one running number and
// back: a day count for add_days() and weekdays, a month count for add_months(). Range checks come
// before the members are written, so a refused change leaves the date as it was. The month grid
// functions at the end rest on the weekday of the month's first day.
static void today(int &y, int &m, int &d) {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    y = tm.tm_year + 1900;
    m = tm.tm_mon + 1;
    d = tm.tm_mday;
}

Zivu_Date::Zivu_Date() {
    today(year_, month_, day_);
}

Zivu_Date::Zivu_Date(int year, int month, int day) {
    // Filled in first because set() writes nothing when it refuses: Zivu_Date(2023, 2, 29) ends up
    // as today.
    today(year_, month_, day_);
    set(year, month, day);
}

int Zivu_Date::is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Zivu_Date::days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return days[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
}

static bool valid(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
           d <= Zivu_Date::days_in_month(y, m);
}

// days since 0001-01-01, a Monday in the proleptic Gregorian calendar
static long day_number(int y, int m, int d) {
    long yy = y - 1;
    long n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    for (int i = 1; i < m; i++) n += Zivu_Date::days_in_month(y, i);
    return n + d - 1;
}

static const long LAST_DAY = 3652058; // day_number(9999, 12, 31)

// n must not be negative; add_days() checks this before calling.
static void from_day_number(long n, int &y, int &m, int &d) {
    // 146097 days in 400 years; then walk the few remaining years/months
    y = (int)(n / 146097) * 400 + 1;
    n %= 146097;
    while (n >= (Zivu_Date::is_leap(y) ? 366 : 365)) n -= Zivu_Date::is_leap(y++) ? 366 : 365;
    m = 1;
    while (n >= Zivu_Date::days_in_month(y, m)) n -= Zivu_Date::days_in_month(y, m++);
    d = (int)n + 1;
}

int Zivu_Date::weekday_of(int y, int m, int d) {
    if (!valid(y, m, d)) return -1;
    // Day 0 is a Monday, hence the + 1: 2024-01-01 is day 738885, and 738886 % 7 is 1.
    return (int)((day_number(y, m, d) + 1) % 7);
}

int Zivu_Date::add_days(long n) {
    long t = day_number(year_, month_, day_) + n;
    if (t < 0 || t > LAST_DAY) return -1;
    from_day_number(t, year_, month_, day_);
    return 0;
}

int Zivu_Date::set(int year, int month, int day) {
    if (!valid(year, month, day)) return -1;
    year_ = year;
    month_ = month;
    day_ = day;
    return 0;
}

int Zivu_Date::add_months(int n) {
    // Months are counted from year 0, so January of year 1 is 12 and anything lower is out of
    // range. 2024-01-31 plus 1 gives 24289: year 2024, remainder 1, so February, with the day cut
    // to 29.
    long idx = (long)year_ * 12 + (month_ - 1) + n;
    long y = idx / 12;
    int m = (int)(idx % 12) + 1;
    if (idx < 12 || y > 9999) return -1;
    int dim = days_in_month((int)y, m);
    return set((int)y, m, day_ < dim ? day_ : dim);
}

int Zivu_Date::weekday() const {
    return weekday_of(year_, month_, day_);
}

int month_cell_of_day(int year, int month, int day) {
    int first = Zivu_Date::weekday_of(year, month, 1);
    if (first < 0 || day < 1 || day > Zivu_Date::days_in_month(year, month)) return -1;
    // At most 6 + 31 - 1 = 36, so a month fits the 42 cells.
    return first + day - 1;
}

int month_day_of_cell(int year, int month, int cell) {
    int first = Zivu_Date::weekday_of(year, month, 1);
    if (first < 0 || cell < 0 || cell >= MONTH_CELLS) return 0;
    int d = cell - first + 1;
    return d >= 1 && d <= Zivu_Date::days_in_month(year, month) ? d : 0;
}
