// done_bar.cpp - the "Done" bar of the secondary windows.
#include "done_bar.h"

#include <harbel/pager.h>
#include <orglib/i18n.h>
#include <zivu/window.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>

void build_done_bar(Zivu_Window *win, Pager_Target *target, Fl_Callback *done, void *data) {
    Zivu_Bar *bar = new Zivu_Bar(160, 16);
    bar->setting(0);
    Fl_Pack *pack = new Fl_Pack(0, 0, 160, 16);
    pack->type(Fl_Pack::HORIZONTAL);
    Fl_Button *b = new Fl_Button(0, 0, 32, 16, _("Done"));
    b->labelsize(10);
    b->callback(done, data);
    // The box takes what the button and the pager leave.
    new Fl_Box(0, 0, 160 - 32 - 8, 16);
    pager *pg = new pager(0, 0, 8, 16);
    pg->attach_pager(target);
    pack->end();
    bar->end();
    win->attach_bar(bar, 1);
}
