// list_browser.h - the list browser: an Fl_Browser (numbered lines, each a text and a data
// value; add, text, data, value, load, column_widths ... as FLTK has them)
// that a pager pages. It has no scroll bars, keeps the tapped line selected
// (FL_HOLD_BROWSER) and calls its callback on every release of a tap, also
// on the line already selected; value() is then the tapped line, 0 when the
// tap hit no line. A drag or release whose press it did not take does
// nothing.
#ifndef HARBEL_LIST_BROWSER_H
#define HARBEL_LIST_BROWSER_H

#include <FL/Fl_Browser.H>

#include "harbel/own_press.h"
#include "harbel/pager.h"

class Fl_List_Browser : public Fl_Browser, public Pager_Target {
  public:
    Fl_List_Browser(int x, int y, int w, int h, const char *label = 0);

    // Pages by whole lines (harbel/paging.h); hidden lines count 0.
    int page(int direction) override;
    int can_page(int direction) const override;
    void resize(int x, int y, int w, int h) override;
    int handle(int event) override;

  protected:
    // Fl_Browser_ does not scroll without a vertical scroll bar; the lines
    // are drawn here at the position that paging sets.
    void draw() override;

  private:
    int inner_h() const;
    Own_Press press_;
};

#endif
