// fl_status.cpp - the beam programs' one-label status window.
#include <orglib/fl_status.h>
#include <orglib/fl_text.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

// Opening the window and changing its text both end the same way: they mark damage, flush, then
// run the event loop until the window is drawn, so the text is visible before the caller starts
// blocking work.
static const int STATUS_W = 140, STATUS_H = 50;

Fl_Window *status_window_open(const char *label) {
    Fl_Window *w =
        new Fl_Window((Fl::w() - STATUS_W) / 2, (Fl::h() - STATUS_H) / 2, STATUS_W, STATUS_H);
    Fl_Box *box = new Fl_Box(0, 0, STATUS_W, STATUS_H);
    // "Error turning on discovery" is wider than the window on one line
    box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    box->copy_label(label);
    w->end();
    w->show();
    w->redraw();
    Fl::flush();
    wait_redrawn(w);
    return w;
}

void status_window_say(Fl_Window *window, const char *label) {
    if (!window || window->children() < 1) return;
    Fl_Widget *box = window->child(0);
    box->copy_label(label);
    box->redraw();
    window->redraw();
    Fl::flush();
    wait_redrawn(window);
}

void status_window_close(Fl_Window *window) {
    if (!window) return;
    window->hide();
    // The box goes with the window, because an FLTK group deletes its children.
    delete window;
    Fl::check();
}
