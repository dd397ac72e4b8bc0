// todo_dates.h - dates as the to-do windows offer them: the end of a day, the quick
// presets "Today", "Tomorrow" and "This week", and the local date of a
// stored time for the date picker. No toolkit calls.
#pragma once

#include <ctime>
#include <string>

// The record keeps dates as 32-bit seconds, so a date the user enters is
// kept between the end of 1 January 1970 and the end of 31 December 2037.
enum { LAST_USER_YEAR = 2037 };

// 23:59:59 local time of the day (month 1-12); days out of range roll into
// the next month or year as mktime rolls them, with daylight-saving time
// found for that day. Days before 1970 or after 2037 are clamped to the
// first or last day of that range.
time_t day_end(int year, int month, int day);

enum DatePreset { PRESET_TODAY, PRESET_TOMORROW, PRESET_THIS_WEEK };

// The day end that preset gives when the time is now: today, tomorrow, or
// the Saturday of the current week (Sunday starts it; today on a
// Saturday).
time_t preset_day_end(DatePreset preset, time_t now);

// The local year (four digits), month (1-12) and day of t; of now when t
// is 0 (callers without a date open the picker at today).
void date_ymd(time_t t, time_t now, int &year, int &month, int &day);

// t as local time through strftime with format; at most max - 1 bytes.
std::string format_date(time_t t, const char *format, size_t max = 256);

// What the list's date pop-up item (0 "Today", 1 "Tomorrow", 2 "This
// week", 3 "No day" or "Not completed") makes of the edited date at now:
// a completed item's "Today" is the present moment, every other preset a
// day end, item 3 (and any other) 0.
time_t date_popup_value(int item, bool completed, time_t now);
