// done_bar.cpp - the "Done" bar of the secondary windows.
#include "done_bar.h"

#include <harbel/pager.h>
#include <orglib/i18n.h>
#include <zivu/bar.h>
#include <zivu/window.h>

void build_done_bar(Zivu_Window *win, Pager_Target *target, Fl_Callback *done, void *data) {
    Zivu_Bar *bar = zivu_bar_begin();
    zivu_bar_button(_("Done"), done, data);
    // The box takes what the button and the pager leave.
    zivu_bar_space(zivu_bar_room(1));
    pager *pg = new pager(0, 0);
    pg->attach_pager(target);
    zivu_bar_end(win, bar);
}
