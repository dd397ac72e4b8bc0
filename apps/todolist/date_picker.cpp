// date_picker.cpp - the date picker.
#include "date_picker.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/zivu.h>

#include "todo_ui.h"

namespace {

// Shows a month calendar in a window of its own and turns callback-driven picking into one
// blocking call. build_date_picker makes the window and a DatePicker on the heap; the callbacks do
// no more than set its state, and the loop in pick_date watches that state, reads the calendar on
// PICKED and then frees both.
enum PickerState : unsigned char { PICKING = 0, CANCELLED = 1, PICKED = 2 };

struct DatePicker {
    Zivu_Window *window = nullptr;
    Zivu_Calendar *calendar = nullptr;
    PickerState state = PICKING;
};

// Climbs from the widget's own or enclosing window to the nearest one that carries user data, so a
// window without any is passed over for its parent.
DatePicker *picker_of(Fl_Widget *w) {
    Fl_Window *win = w->as_window() ? w->as_window() : w->window();
    while (win && !win->user_data()) win = win->window();
    return win ? static_cast<DatePicker *>(win->user_data()) : nullptr;
}

void cb_calendar(Fl_Widget *w, void *picked) {
    DatePicker *p = picker_of(w);
    // A null picked leaves the state at PICKING, and the loop in pick_date goes on waiting.
    if (p && picked) p->state = PICKED;
}

void cb_cancel(Fl_Widget *w, void *data) {
    static_cast<DatePicker *>(data)->state = CANCELLED;
}

DatePicker *build_date_picker(int year, int month, int day) {
    DatePicker *p = new DatePicker;
    p->window = new Zivu_Window(nullptr);
    p->window->client_area()->color(FL_WHITE);
    // The window's user data finds the picker from the calendar's callback,
    // which gets no data of its own; closing the window is a Cancel.
    p->window->user_data(p);
    p->window->callback(cb_cancel, p);
    Fl_Group *area = p->window->client_area();
    p->calendar = new Zivu_Calendar(0, 0, area->w(), area->h(), "");
    p->calendar->callback(cb_calendar);
    area->end();

    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button(_("Cancel"), cb_cancel, p);
    zivu_bar_end(p->window, bar);

    p->calendar->date().set(year, month, day);
    p->calendar->update();
    p->window->show();
    return p;
}

} // namespace

bool pick_date(int &year, int &month, int &day) {
    DatePicker *p = build_date_picker(year, month, day);
    bool picked = false;
    while (p->state == PICKING) {
        if (!Fl::wait()) break;                        // no window shown any more
        if (!p->window->shown()) p->state = CANCELLED; // hidden from outside
    }
    if (p->state == PICKED) {
        day = p->calendar->date().day();
        month = p->calendar->date().month();
        year = p->calendar->date().year();
        picked = true;
    }
    delete p->window;
    delete p;
    return picked;
}
