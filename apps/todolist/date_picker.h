// date_picker.h - pick_date: the modal-looking date chooser of the to-do windows, a month
// calendar in a full-screen window with a "Cancel" button.
#pragma once

// Opens the calendar at year (four digits), month (1-12) and day and runs
// the event loop until the user taps a day or "Cancel" (or closes the
// picker). Returns true with the picked day in the three values; false,
// leaving them unchanged, after "Cancel", a close, or when no window is
// left to serve. Every other window stays live meanwhile; each call keeps
// its own state, so pickers may nest and a caller deleted meanwhile does
// not upset the picker (the caller must check itself after the call).
bool pick_date(int &year, int &month, int &day);
