// indexed_browser.cpp - indexed browsers: rows are numbers, so Fl_Browser_'s item pointers are
// row numbers and nothing has to be stored per row here.
#include "harbel/indexed_browser.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <vector>

#include "harbel/columns.h"
#include "harbel/paging.h"

// Adapts Fl_Browser_ to rows that are mere numbers: the item_ overrides do bounds-checked
// arithmetic on them, and heights, widths and drawing come from the virtual row methods. The
// highlight lives in selected_, which item_select sets and draw() reads through item_selected.
// Pixel positions are summed from the heights of the rows above on each call. The paged class
// switches the scroll bars off, moves by page_position and tells its pager afterwards.
Fl_Indexed_Browser::Fl_Indexed_Browser(int x, int y, int w, int h, const char *label, int rows)
    : Fl_Browser_(x, y, w, h, label), rows_(rows > 0 ? rows : 0) {
    when(FL_WHEN_RELEASE_ALWAYS);
}

bool Fl_Indexed_Browser::valid(void *item) const {
    int r = item_row(item);
    return r >= 1 && r <= rows_;
}

void Fl_Indexed_Browser::set_rows(int n) {
    int pos = position();
    // A highlighted row wins, as a subclass may just have set it through item_select. Failing
    // that, drop_ means the selection was cleared on purpose; otherwise the base class's own
    // selection is carried over without a highlight.
    int keep = selected_ ? selected_ : (drop_ ? 0 : item_row(Fl_Browser_::selection()));
    bool shown = selected_ != 0;
    bool follow = follow_;
    rows_ = n > 0 ? n : 0;
    // Fl_Browser_ caches item pointers (top row, selection); with rows as
    // numbers a cached row may now lie past the end, so start afresh and
    // put back what is still valid.
    new_list();
    selected_ = 0;
    drop_ = false;
    int maxpos = full_height() - inner_h();
    // The order of the two limits matters: five rows of 16 pixels in a 100-pixel view give a
    // maxpos of -20, which the second test lifts to 0.
    if (pos > maxpos) pos = maxpos;
    if (pos < 0) pos = 0;
    if (keep >= 1 && keep <= rows_) {
        select(row_item(keep), 1); // Fl_Browser_ scrolls it into view
        // still the selection, drawn as such; only the paging follow below
        // keeps to how it was selected
        if (!shown) item_select(row_item(keep), 0);
        // a row selected since the last paging stays in view; otherwise
        // a reload leaves the view where the user paged it
        if (!(shown && follow)) position(pos);
        // select() above set follow_ through item_select, so the earlier value is put back.
        follow_ = follow;
    } else {
        position(pos);
        follow_ = false;
    }
    redraw();
}

void Fl_Indexed_Browser::inner_box(int &X, int &Y, int &W, int &H) const {
    // as Fl_Browser_::bbox, but a scroll bar that is switched off takes no
    // room even before the first draw has hidden it
    Fl_Boxtype b = box() ? box() : FL_DOWN_BOX;
    X = x() + Fl::box_dx(b);
    Y = y() + Fl::box_dy(b);
    W = w() - Fl::box_dw(b);
    H = h() - Fl::box_dh(b);
    // A widget size of 0 means that FLTK's global scroll bar size applies.
    int ss = scrollbar_size() ? scrollbar_size() : Fl::scrollbar_size();
    if ((has_scrollbar() & VERTICAL) && scrollbar.visible()) {
        W -= ss;
        if (scrollbar.align() & FL_ALIGN_LEFT) X += ss;
    }
    if ((has_scrollbar() & HORIZONTAL) && hscrollbar.visible()) {
        H -= ss;
        if (hscrollbar.align() & FL_ALIGN_TOP) Y += ss;
    }
    if (W < 0) W = 0;
    if (H < 0) H = 0;
}

int Fl_Indexed_Browser::inner_w() const {
    int X, Y, W, H;
    inner_box(X, Y, W, H);
    return W;
}

int Fl_Indexed_Browser::inner_h() const {
    int X, Y, W, H;
    inner_box(X, Y, W, H);
    return H;
}

void Fl_Indexed_Browser::draw() {
    if (has_scrollbar() & VERTICAL) {
        Fl_Browser_::draw();
        return;
    }
    scrollbar.clear_visible();
    if (!(has_scrollbar() & HORIZONTAL)) hscrollbar.clear_visible();
    find_item(y()); // brings Fl_Browser_'s idea of the top row up to date
    int X, Y, W, H;
    inner_box(X, Y, W, H);
    draw_box(box() ? box() : FL_DOWN_BOX, x(), y(), w(), h(), color());
    fl_push_clip(X, Y, W, H);
    int top = Y - position();
    for (int r = 1; r <= rows_ && top < Y + H; r++) {
        int hh = row_height(r);
        if (hh <= 0) continue;
        if (top + hh > Y) {
            if (r == selected_row()) {
                fl_color(active_r() ? selection_color() : fl_inactive(selection_color()));
                fl_rectf(X, top, W, hh);
            }
            draw_row(r, X - hposition(), top, W + hposition(), hh);
        }
        top += hh;
    }
    fl_pop_clip();
}

int Fl_Indexed_Browser::handle(int event) {
    if (!press_.admit(event)) return 1;
    int r = Fl_Browser_::handle(event);
    press_.handled(event, r);
    return r;
}

// Rows past the end add nothing, so row_top(rows_ + 1) is the height of the whole list, which
// full_height() relies on.
int Fl_Indexed_Browser::row_top(int row) const {
    int top = 0;
    for (int r = 1; r < row && r <= rows_; r++) top += row_height(r);
    return top;
}

int Fl_Indexed_Browser::column_width(int c) const {
    return column_pixel_width(widths_, inner_w(), c);
}

int Fl_Indexed_Browser::column_at(int x) const {
    int X, Y, W, H;
    inner_box(X, Y, W, H);
    // Undoes the shift that cell_rect applies: with X 10 and a horizontal scroll of 5, window x 30
    // is 25 pixels into the columns.
    return column_index_at(widths_, W, x - X + hposition());
}

int Fl_Indexed_Browser::cell_rect(int row, int column, int &x, int &y, int &w, int &h) const {
    if (row < 1 || row > rows_ || column < 0 || column >= column_count(widths_)) return -1;
    int X, Y, W, H;
    inner_box(X, Y, W, H);
    x = X - hposition() + column_pixel_left(widths_, W, column);
    y = Y - position() + row_top(row);
    w = column_pixel_width(widths_, W, column);
    h = row_height(row);
    return 0;
}

int Fl_Indexed_Browser::select_row(int row) {
    // Any number outside 1 .. rows_ deselects, not just 0.
    if (row < 1 || row > rows_) return deselect();
    return select(row_item(row), 1);
}

int Fl_Indexed_Browser::row_height(int) const {
    return textsize() + 2;
}
int Fl_Indexed_Browser::row_width(int) const {
    return inner_w();
}

void *Fl_Indexed_Browser::item_first() const {
    return rows_ > 0 ? row_item(1) : nullptr;
}

void *Fl_Indexed_Browser::item_next(void *item) const {
    int r = item_row(item);
    return r >= 1 && r < rows_ ? row_item(r + 1) : nullptr;
}

void *Fl_Indexed_Browser::item_prev(void *item) const {
    int r = item_row(item);
    return r > 1 && r <= rows_ ? row_item(r - 1) : nullptr;
}

void *Fl_Indexed_Browser::item_last() const {
    return rows_ > 0 ? row_item(rows_) : nullptr;
}

// The check keeps a stale or null item from reaching the subclass as a row number it has no data
// for.
int Fl_Indexed_Browser::item_height(void *item) const {
    return valid(item) ? row_height(item_row(item)) : 0;
}

int Fl_Indexed_Browser::item_quick_height(void *item) const {
    return item_height(item);
}

int Fl_Indexed_Browser::item_width(void *item) const {
    return valid(item) ? row_width(item_row(item)) : 0;
}

void Fl_Indexed_Browser::item_draw(void *item, int x, int y, int w, int h) const {
    // a row of height 0 is hidden: drawing it would paint over the next
    if (valid(item) && h > 0) draw_row(item_row(item), x, y, w, h);
}

void *Fl_Indexed_Browser::item_at(int index) const {
    return index >= 1 && index <= rows_ ? row_item(index) : nullptr;
}

int Fl_Indexed_Browser::full_width() const {
    return inner_w();
}

int Fl_Indexed_Browser::full_height() const {
    return row_top(rows_ + 1);
}

int Fl_Indexed_Browser::incr_height() const {
    return textsize() + 2;
}

// A null item also sets drop_, so the next set_rows doesn't fall back on the base class's
// selection. Deselecting a row other than the highlighted one changes nothing.
void Fl_Indexed_Browser::item_select(void *item, int val) {
    int r = item_row(item);
    if (r == 0) {
        selected_ = 0;
        drop_ = true;
    } else if (val) {
        selected_ = r;
        drop_ = false;
        follow_ = true;
    } else if (selected_ == r) {
        selected_ = 0;
    }
}

// A select browser's release unmarks the row (item_select(row, 0)) but
// keeps it as the selection; the row stays marked as long as it is the
// selection, so that it is drawn on the selection colour.
int Fl_Indexed_Browser::item_selected(void *item) const {
    int r = item_row(item);
    return r != 0 && (r == selected_ || r == selected_row());
}

Fl_Paged_Indexed_Browser::Fl_Paged_Indexed_Browser(int x, int y, int w, int h, const char *label,
                                                   int rows)
    : Fl_Indexed_Browser(x, y, w, h, label, rows) {
    has_scrollbar(0);
    scrollbar.clear_visible();
    hscrollbar.clear_visible();
}

int Fl_Paged_Indexed_Browser::page(int direction) {
    std::vector<int> heights(rows());
    for (int r = 1; r <= rows(); r++) heights[r - 1] = row_height(r);
    int now = position();
    int to = page_position(heights.data(), rows(), 0, now, inner_h(), direction);
    if (to == now) return 0;
    position(to);
    // Without this the next set_rows could jump from the new page back to the selected row.
    forget_follow();
    pager_update();
    return 1;
}

int Fl_Paged_Indexed_Browser::can_page(int direction) const {
    return page_possible(full_height(), position(), inner_h(), direction);
}

void Fl_Paged_Indexed_Browser::draw() {
    Fl_Indexed_Browser::draw();
    // Rows, heights or position may have changed by ways other than page(), so each draw brings
    // the arrows up to date.
    pager_update();
}

void Fl_Paged_Indexed_Browser::resize(int x, int y, int w, int h) {
    Fl_Indexed_Browser::resize(x, y, w, h);
    pager_update();
}
