// date.h - Zivu's date value and the calendar arithmetic behind the month view.
// Dates are proleptic Gregorian, years 1 to 9999, months 1 to 12. No
// toolkit calls.
#ifndef ZIVU_DATE_H
#define ZIVU_DATE_H

class Zivu_Date {
  public:
    // Today's local date.
    Zivu_Date();
    Zivu_Date(int year, int month, int day); // an invalid date gives today

    // Sets the date. Returns 0, or -1 (date unchanged) when year is not
    // 1..9999, month not 1..12 or day not a day of that month.
    int set(int year, int month, int day);
    int year() const { return year_; }
    int month() const { return month_; } // 1..12
    int day() const { return day_; }

    // Moves by n months (negative: back), keeping the day where the month
    // has it and taking the month's last day otherwise (Jan 31 + 1 month
    // is Feb 28 or 29). Stays within years 1..9999. Returns 0, or -1
    // (unchanged) when the result would leave that range.
    int add_months(int n);
    // Moves by n days (negative: back). Returns 0, or -1 (unchanged) when
    // the result would leave years 1..9999.
    int add_days(long n);
    // Weekday of the date, 0 = Sunday .. 6 = Saturday.
    int weekday() const;

    // 1 for a leap year, else 0.
    static int is_leap(int year);
    // Days in the month (28..31); 0 for a month outside 1..12.
    static int days_in_month(int year, int month);
    // Weekday of a date, 0 = Sunday; -1 for an invalid date.
    static int weekday_of(int year, int month, int day);

  private:
    int year_, month_, day_;
};

// The month view: 6 rows of 7 cells, Sunday first; cell 0 is the top-left.
enum { MONTH_ROWS = 6, MONTH_CELLS = 42 };

// Cell of a day of the month (0..41), -1 for a day the month lacks.
int month_cell_of_day(int year, int month, int day);
// Day shown in a cell (1..31), 0 for a cell outside the month.
int month_day_of_cell(int year, int month, int cell);

#endif
