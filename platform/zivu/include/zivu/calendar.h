// calendar.h - Zivu's month calendar. Top row: "<<" a year back, "<" a month back, the
// month and year, ">" a month on, ">>" a year on; then a row of weekday
// names, Sunday first; then the days of the month in six rows. The held
// date's day is drawn in the selection colour, today's date framed.
//
// Tapping a day (press and release on the same day) sets the date to that
// day and calls the callback with a non-zero data argument (1); tapping an
// arrow moves the date by a month or a year (the day is kept where the
// month has it, else its last day) and calls the callback with data 0.
// Set the callback without user data: callback(fn); fn gets the calendar
// and (void*)1 or (void*)0.
//
// Keys, when the calendar has the focus: arrows move the date by a day or
// a week, Page Up / Page Down by a month (each calls back with 0); Enter
// or space picks the date shown (calls back with 1).
#ifndef ZIVU_CALENDAR_H
#define ZIVU_CALENDAR_H

#include <FL/Fl_Widget.H>

#include "zivu/date.h"

class Zivu_Calendar : public Fl_Widget {
  public:
    // The date starts at today; the label is not drawn.
    Zivu_Calendar(int x, int y, int w, int h, const char *label = 0);

    // The date the calendar holds. After changing it (date().set(...) or
    // set()), call update() to show it.
    Zivu_Date &date() { return date_; }
    const Zivu_Date &date() const { return date_; }
    // date().set(year, month, day): 0, or -1 for an invalid date.
    int set(int year, int month, int day) { return date_.set(year, month, day); }
    // Shows the month of the date with its day selected.
    void update();

    // Month and year on show.
    int shown_year() const { return shown_year_; }
    int shown_month() const { return shown_month_; }

    // Rectangle of a day of the month on show (window coordinates).
    // Returns 0, or -1 when the month has no such day.
    int day_rect(int day, int &x, int &y, int &w, int &h) const;
    // Rectangles of the top row's arrows: which is -2 ("<<"), -1 ("<"),
    // 1 (">") or 2 (">>"). Returns 0, or -1 for another value.
    int arrow_rect(int which, int &x, int &y, int &w, int &h) const;

    int handle(int event) override;

  protected:
    void draw() override;

  private:
    int header_h() const;
    int names_h() const;
    int cell_at(int ex, int ey) const;  // 0..41 or -1
    int arrow_at(int ex, int ey) const; // -2, -1, 1, 2 or 0
    void move_to(const Zivu_Date &d, long data);

    Zivu_Date date_;
    int shown_year_, shown_month_;
    int pressed_cell_ = -1;
};

#endif
