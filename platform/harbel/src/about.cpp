// The about box: modal, built when shown and deleted when closed.
#include "harbel/about.h"

#include <FL/Fl.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <string>

#include "plain_text.h"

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
    Plain_Text_Box *t = new Plain_Text_Box(5, 10, W - 10, 30, title);
    t->labelfont(FL_HELVETICA_BOLD);
    t->labelsize(14);
    t->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    Plain_Text_Box *v = new Plain_Text_Box(5, 42, W - 10, 20, ver.c_str());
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
