/* notice.cpp - the 100x18 launch notice. */
#include "notice.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <orglib/fl_text.h>

namespace {

// Keeps one borderless window, built at the first showing and reused afterwards, whose text is
// replaced each time and which a timeout hides.
Fl_Window *notice;
Fl_Box *notice_box;

void hide_notice(void *) {
    notice->hide();
}

void build_notice(void) {
    Fl_Group *current = Fl_Group::current();
    // Without a current group the notice becomes a top-level window, not a child.
    Fl_Group::current(nullptr);
    notice = new Fl_Window((Fl::w() - 100) / 2, (2 * Fl::h() - 18) / 3, 100, 18);
    notice->clear_border();
    notice->color(FL_BLACK);
    notice->xclass("zusm");
    notice_box = new Fl_Box(0, 0, 100, 18);
    notice_box->box(FL_NO_BOX);
    notice_box->labeltype(plain_label());
    notice_box->labelsize(10);
    notice_box->labelcolor(FL_WHITE);
    notice->end();
    Fl_Group::current(current);
}

} // namespace

void show_notice(const char *text) {
    if (!notice) build_notice();
    notice_box->copy_label(text);
    notice_box->redraw();
    notice->show();
    Fl::flush();
    // Earlier timeouts stay queued: a text shown 2 s after another disappears 1 s later.
    Fl::add_timeout(3.0, hide_notice);
}
