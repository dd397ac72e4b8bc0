// progress_widget.h - the sync window's progress bar: a horizontal fill
// slider from 0 to 1 that the user cannot move.
#pragma once

#include <FL/Fl_Slider.H>

class Progress_Widget : public Fl_Slider {
  public:
    Progress_Widget(int x, int y, int w, int h, const char *label = 0);
    // 1 when the event's position lies inside the bar, else 0; the
    // slider's own handling never runs.
    int handle(int event) override;
};
