// indexed_browser.h - indexed browsers: FLTK browsers whose items are the row numbers 1 .. n.
// The subclass keeps the row data, gives each row's height and draws it;
// the browser scrolls, keeps one selected row, draws the row background and
// the selection, and works out the column geometry from a column-width
// array (see harbel/columns.h for the rules of its entries).
//
// An item, as Fl_Browser_ passes it around, is the row number cast to a
// pointer: row_item(3) is (void*)3, and NULL is "no row". Fl_Browser_'s
// select(item, val), display(item) and selection() therefore take and give
// row numbers in that form; selected_row() and select_row() are the same
// without casts.
#ifndef HARBEL_INDEXED_BROWSER_H
#define HARBEL_INDEXED_BROWSER_H

#include <FL/Fl_Browser_.H>
#include <stdint.h>

#include "harbel/own_press.h"
#include "harbel/pager.h"

class Fl_Indexed_Browser : public Fl_Browser_ {
  public:
    // rows: the row count to start with (usually 0). The browser calls its
    // callback on every release of a tap (FL_WHEN_RELEASE_ALWAYS), also on
    // the row that was already selected; a drag or release whose press it
    // did not take does nothing.
    Fl_Indexed_Browser(int x, int y, int w, int h, const char *label = 0, int rows = 0);

    // Sets the row count (negative counts as 0) and redraws. The selected
    // row number is kept when it is still a row; otherwise nothing is
    // selected. The scroll position is kept where the new rows allow it,
    // except that a row selected since the last page turn is scrolled into
    // view. A subclass that called item_select(row_item(r), 1) before
    // set_rows gets row r selected and shown (item_select(NULL, 1) clears
    // the selection).
    void set_rows(int n);
    int rows() const { return rows_; }

    // The column-width array; the browser keeps the pointer, not a copy,
    // so the caller's array must live as long as the browser uses it and
    // changes to it take effect at the next call. NULL: no columns.
    void column_widths(const int *widths) { widths_ = widths; }
    const int *column_widths() const { return widths_; }

    // Pixel width of column c across the browser's inner width: 0 for an
    // entry of -999 (and for c not a column), the width left by the other
    // columns for -100, else the entry itself.
    int column_width(int c) const;
    // Column under the window x position (as Fl::event_x() gives it), or
    // -1 when no column is there.
    int column_at(int x) const;
    // Rectangle of a cell in window coordinates (the ones x()/y() and
    // Fl::event_x()/event_y() use). Returns 0 and fills x, y, w, h when row
    // is 1 .. rows() and column a column; -1 otherwise, leaving them alone.
    // The row may be scrolled out of view; y then lies outside the browser.
    int cell_rect(int row, int column, int &x, int &y, int &w, int &h) const;

    // Selected row number, 0 for none.
    int selected_row() const { return item_row(Fl_Browser_::selection()); }
    // Selects row (0 deselects) without calling the callback and scrolls
    // it into view. Returns 1 when the selection changed, else 0.
    int select_row(int row);
    // Fl_Browser_'s selection(), public: the selected row as an item.
    using Fl_Browser_::selection;

    static void *row_item(int row) { return (void *)(intptr_t)row; }
    static int item_row(void *item) { return (int)(intptr_t)item; }

  protected:
    // Height of a row in pixels (rows count from 1; 0 may hide a row). The
    // default is the text size + 2.
    virtual int row_height(int row) const;
    // Width of a row's content; the default is the inner width, so the
    // list never pans sideways.
    virtual int row_width(int row) const;
    // Draws one row into the rectangle; the background and the selection
    // colour are already drawn. The subclass sets font and colour itself.
    virtual void draw_row(int row, int x, int y, int w, int h) const = 0;

    // Inner area (inside the box, beside shown scroll bars): where rows
    // are drawn, in window coordinates.
    void inner_box(int &x, int &y, int &w, int &h) const;
    int inner_w() const;
    int inner_h() const;
    // Distance of a row's top from the top of the whole list, in pixels.
    int row_top(int row) const;
    // For paging: the user turned away from the selected row, so the next
    // set_rows leaves the view where it is.
    void forget_follow() { follow_ = false; }

    // Without a vertical scroll bar Fl_Browser_ would not scroll at all;
    // the pager scrolls these lists, so they draw their rows themselves.
    void draw() override;
    int handle(int event) override;

    void *item_first() const override;
    void *item_next(void *item) const override;
    void *item_prev(void *item) const override;
    void *item_last() const override;
    int item_height(void *item) const override;
    int item_width(void *item) const override;
    int item_quick_height(void *item) const override;
    void item_draw(void *item, int x, int y, int w, int h) const override;
    void *item_at(int index) const override;
    int full_width() const override;
    int full_height() const override;
    int incr_height() const override;
    void item_select(void *item, int val = 1) override;
    int item_selected(void *item) const override;

  private:
    bool valid(void *item) const;
    int rows_ = 0;
    int selected_ = 0;    // the row item_select marked last (a press, a keyed load)
    bool drop_ = false;   // item_select(NULL, 1) asked for no selection
    bool follow_ = false; // keep the selected row in view on set_rows
    const int *widths_ = nullptr;
    Own_Press press_;
};

// An indexed browser that a pager pages: no scroll bars; a page forward
// starts at the first row the bottom edge cut, a page back ends at the old
// top row (harbel/paging.h).
class Fl_Paged_Indexed_Browser : public Fl_Indexed_Browser, public Pager_Target {
  public:
    Fl_Paged_Indexed_Browser(int x, int y, int w, int h, const char *label = 0, int rows = 0);

    int page(int direction) override;
    int can_page(int direction) const override;
    void resize(int x, int y, int w, int h) override;

  protected:
    void draw() override;
};

#endif
