// date_test.cpp - date arithmetic and the month layout, checked against the C library's
// calendar where it has one.
#include <gtest/gtest.h>

#include <time.h>

#include "zivu/date.h"

namespace {

// the C library's view of a date: weekday and the date n days later
static void libc_date(int y, int m, int d, long add, int &ry, int &rm, int &rd, int &wday) {
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // timegm() reads the fields as UTC, where no clock change can make a day longer or shorter
    // than 86400 seconds.
    time_t t = timegm(&tm) + add * 86400;
    gmtime_r(&t, &tm);
    ry = tm.tm_year + 1900;
    rm = tm.tm_mon + 1;
    rd = tm.tm_mday;
    wday = tm.tm_wday;
}

// The century years matter most here: 1900 and 2100 are divisible by 4 yet not leap, while 2000
// and 2400 are leap through the 400-year rule.
TEST(ZivuDate, LeapYearsAndMonthLengths) {
    const struct {
        int y, leap;
    } leaps[] = {
        {1900, 0}, {2000, 1}, {2023, 0}, {2024, 1}, {2100, 0}, {2400, 1}, {4, 1}, {1, 0},
    };
    for (const auto &c : leaps) EXPECT_EQ(Zivu_Date::is_leap(c.y), c.leap) << c.y;
    const struct {
        int y, m, days;
    } months[] = {
        {2024, 2, 29}, {2023, 2, 28},  {1900, 2, 28}, {2000, 2, 29}, {2024, 1, 31},
        {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0},
    };
    // Months 0 and 13 must give 0 rather than read outside the table of lengths.
    for (const auto &c : months) EXPECT_EQ(Zivu_Date::days_in_month(c.y, c.m), c.days);
}

TEST(ZivuDate, WeekdaysMatchTheCLibrary) {
    EXPECT_EQ(Zivu_Date::weekday_of(1970, 1, 1), 4); // a Thursday
    EXPECT_EQ(Zivu_Date::weekday_of(2024, 2, 29), 4);
    // The first day of the range is day number 0 and has to come out as Monday, which pins the
    // offset used for every weekday.
    EXPECT_EQ(Zivu_Date::weekday_of(1, 1, 1), 1);
    EXPECT_EQ(Zivu_Date::weekday_of(2024, 2, 30), -1);
    // Every seventh year and every third day keep the loop short while still visiting all twelve
    // months.
    for (int y = 1901; y <= 2101; y += 7)
        for (int m = 1; m <= 12; m++)
            for (int d = 1; d <= Zivu_Date::days_in_month(y, m); d += 3) {
                int ry, rm, rd, wday;
                libc_date(y, m, d, 0, ry, rm, rd, wday);
                // ASSERT rather than EXPECT, so one wrong offset stops the test at the first date
                // instead of reporting thousands.
                ASSERT_EQ(Zivu_Date::weekday_of(y, m, d), wday) << y << "-" << m << "-" << d;
            }
}

TEST(ZivuDate, SetRejectsInvalidDates) {
    Zivu_Date d(2024, 5, 17);
    EXPECT_EQ(d.year(), 2024);
    EXPECT_EQ(d.month(), 5);
    EXPECT_EQ(d.day(), 17);
    const struct {
        int y, m, d;
    } bad[] = {
        {2023, 2, 29}, {2024, 4, 31}, {2024, 0, 1},  {2024, 13, 1},
        {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1},
    };
    for (const auto &c : bad) {
        EXPECT_EQ(d.set(c.y, c.m, c.d), -1);
        // Packing the fields as yyyymmdd lets one comparison show that a refused set() changed
        // none of them.
        EXPECT_EQ(d.year() * 10000 + d.month() * 100 + d.day(), 20240517);
    }
    EXPECT_EQ(d.set(2024, 2, 29), 0);
    EXPECT_EQ(d.weekday(), 4);
}

// The cases cover a clamp in leap and common years, year changes in both directions, a leap day
// moved by 12 months, and a move by 0.
TEST(ZivuDate, AddMonthsKeepsOrClampsTheDay) {
    const struct {
        int y, m, d, n, ry, rm, rd;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},   {2023, 1, 31, 1, 2023, 2, 28},
        {2024, 12, 15, 1, 2025, 1, 15},  {2024, 1, 15, -1, 2023, 12, 15},
        {2024, 3, 31, -1, 2024, 2, 29},  {2024, 2, 29, 12, 2025, 2, 28},
        {2024, 5, 10, -12, 2023, 5, 10}, {2024, 5, 10, 0, 2024, 5, 10},
    };
    for (const auto &c : cases) {
        Zivu_Date d(c.y, c.m, c.d);
        ASSERT_EQ(d.add_months(c.n), 0);
        EXPECT_EQ(d.year(), c.ry);
        EXPECT_EQ(d.month(), c.rm);
        EXPECT_EQ(d.day(), c.rd) << c.y << "-" << c.m << "-" << c.d << " + " << c.n;
    }
    Zivu_Date end(9999, 12, 1);
    // December 9999 plus one month would be year 10000, so the call must refuse and leave the
    // month at 12.
    EXPECT_EQ(end.add_months(1), -1);
    EXPECT_EQ(end.month(), 12);
    Zivu_Date start(1, 1, 1);
    EXPECT_EQ(start.add_months(-1), -1);
}

TEST(ZivuDate, AddDaysMatchesTheCLibrary) {
    // The steps run from a single day to about 109 years, so both short moves and moves over
    // century years are compared.
    const long steps[] = {1, -1, 7, -7, 30, 365, -366, 1000, -5000, 40000};
    const struct {
        int y, m, d;
    } from[] = {
        {2024, 2, 28}, {2023, 12, 31}, {2000, 3, 1}, {1999, 1, 1}, {2100, 2, 28},
    };
    for (const auto &f : from)
        for (long n : steps) {
            // A fresh date for each step, since add_days() changes the object it is called on.
            Zivu_Date d(f.y, f.m, f.d);
            ASSERT_EQ(d.add_days(n), 0);
            int ry, rm, rd, wday;
            libc_date(f.y, f.m, f.d, n, ry, rm, rd, wday);
            EXPECT_EQ(d.year() * 10000 + d.month() * 100 + d.day(), ry * 10000 + rm * 100 + rd)
                << f.y << "-" << f.m << "-" << f.d << " + " << n;
        }
    Zivu_Date last(9999, 12, 31);
    EXPECT_EQ(last.add_days(1), -1);
    EXPECT_EQ(last.day(), 31);
    Zivu_Date first(1, 1, 1);
    EXPECT_EQ(first.add_days(-1), -1);
    // Year 1 is a common year, so 365 days from its first day lead exactly to the first day of
    // year 2.
    EXPECT_EQ(first.add_days(365), 0);
    EXPECT_EQ(first.year(), 2);
}

TEST(ZivuDate, MonthLayout) {
    // February 2024 starts on a Thursday
    EXPECT_EQ(month_cell_of_day(2024, 2, 1), 4);
    // 4 + 29 - 1 = 32, so cells 3 and 33, tried below, are the blanks on either side of the month.
    EXPECT_EQ(month_cell_of_day(2024, 2, 29), 32);
    EXPECT_EQ(month_cell_of_day(2024, 2, 30), -1);
    EXPECT_EQ(month_day_of_cell(2024, 2, 3), 0);
    EXPECT_EQ(month_day_of_cell(2024, 2, 4), 1);
    EXPECT_EQ(month_day_of_cell(2024, 2, 33), 0);
    // Cells -1 and 42 lie just outside the grid and must give 0, as a blank cell does; the
    // calendar passes -1 for a push outside its grid.
    EXPECT_EQ(month_day_of_cell(2024, 2, -1), 0);
    EXPECT_EQ(month_day_of_cell(2024, 2, 42), 0);
    // February 2015: four full rows from Sunday
    EXPECT_EQ(month_cell_of_day(2015, 2, 1), 0);
    // 28 days from cell 0 end at cell 27, the last of the fourth row, leaving two rows blank.
    EXPECT_EQ(month_cell_of_day(2015, 2, 28), 27);
    // a month that needs the sixth row: March 2024 starts on a Friday
    EXPECT_EQ(month_cell_of_day(2024, 3, 31) / 7, 5);
    // every day round-trips and sits in its weekday's column
    for (int y = 2020; y <= 2030; y++)
        for (int m = 1; m <= 12; m++)
            for (int d = 1; d <= Zivu_Date::days_in_month(y, m); d++) {
                int c = month_cell_of_day(y, m, d);
                ASSERT_GE(c, 0);
                ASSERT_LT(c, MONTH_CELLS);
                ASSERT_EQ(month_day_of_cell(y, m, c), d);
                // Holds because cells count on from the first day's weekday, so the remainder by 7
                // follows the week.
                ASSERT_EQ(c % 7, Zivu_Date::weekday_of(y, m, d));
            }
}

} // namespace
