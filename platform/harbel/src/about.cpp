// about.cpp - the about box: modal, built when shown and deleted when closed.
#include "harbel/about.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <orglib/fl_text.h>
#include <string>

static void close_cb(Fl_Widget *w, void *) {
    Fl_Window *win = w->as_window() ? w->as_window() : w->window();
    win->hide();
}

void about_box(const char *title, const char *version) {
    std::string ver = "Version ";
    ver += version ? version : "";

    Fl_Group *saved = Fl_Group::current();
    Fl_Group::current(nullptr); // a window of its own, never a subwindow
    const int W = 140, H = 100;
    Fl_Window *win = new Fl_Window(W, H);
    win->color(FL_WHITE);
    // The texts are drawn as they are ('@' is no symbol), one pixel in
    // from each side of the 5-pixel margins.
    Fl_Box *t = new Fl_Box(6, 10, W - 12, 30);
    t->copy_label(title ? title : "");
    t->labeltype(plain_label());
    t->labelfont(FL_HELVETICA_BOLD);
    t->labelsize(14);
    t->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    Fl_Box *v = new Fl_Box(6, 42, W - 12, 20);
    v->copy_label(ver.c_str());
    v->labeltype(plain_label());
    v->labelsize(10);
    v->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    Fl_Return_Button *ok = new Fl_Return_Button((W - 44) / 2, H - 26, 44, 18, "OK");
    ok->labelsize(10);
    ok->callback(close_cb);
    win->callback(close_cb);
    win->end();
    win->set_modal();
    // centred on the screen; the device's screen is 160x240
    win->position((Fl::w() - W) / 2, (Fl::h() - H) / 2);
    win->show();
    while (win->shown()) Fl::wait();
    delete win;
    Fl_Group::current(saved);
}
