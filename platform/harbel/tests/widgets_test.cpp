// widgets_test.cpp - the browsers, the pager, the page group and the about box on a real
// window of the Xvfb display.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "harbel/widgets.h"
#include "x11_fixture.h"

namespace {

struct Drawn {
    int row, x, y, w, h;
};

// A list whose rows have the heights of a table and which records what
// the browser asks it to draw.
class TestBrowser : public Fl_Paged_Indexed_Browser {
  public:
    TestBrowser(int x, int y, int w, int h) : Fl_Paged_Indexed_Browser(x, y, w, h, 0, 0) {
        type(FL_SELECT_BROWSER);
        box(FL_FLAT_BOX);
    }
    using Fl_Indexed_Browser::item_select;
    std::vector<int> heights;
    mutable std::vector<Drawn> drawn;
    int first_drawn() const { return drawn.empty() ? 0 : drawn.front().row; }

  protected:
    int row_height(int row) const override {
        return row >= 1 && row <= (int)heights.size() ? heights[row - 1] : 0;
    }
    void draw_row(int row, int x, int y, int w, int h) const override {
        drawn.push_back({row, x, y, w, h});
        fl_color(FL_BLACK);
        fl_rectf(x, y, 4, h); // a mark that shows where the row was drawn
    }
};

struct WindowFixture : public ::testing::Test {
    Fl_Window *win = nullptr;
    void TearDown() override {
        delete win;
        Fl::flush();
    }
};

struct TapLog {
    int calls = 0;
    int row = 0;
    int column = -2;
};

void log_tap(Fl_Widget *w, void *p) {
    auto *b = static_cast<TestBrowser *>(w);
    auto *log = static_cast<TapLog *>(p);
    log->calls++;
    log->row = Fl_Indexed_Browser::item_row(b->selection());
    log->column = b->column_at(Fl::event_x());
}

typedef WindowFixture IndexedBrowser;

TEST_F(IndexedBrowser, ColumnGeometryFollowsTheWidthArray) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(10, 20, 140, 100);
    win->end();
    int widths[7] = {14, 14, -100, -999, -999, -999, 0};
    b->column_widths(widths);
    b->heights.assign(20, 12);
    b->set_rows(20);
    EXPECT_EQ(b->column_width(0), 14);
    EXPECT_EQ(b->column_width(2), 140 - 28);
    EXPECT_EQ(b->column_width(3), 0);
    EXPECT_EQ(b->column_width(6), 0);

    // the caller changes its array in place: the next call sees it
    widths[3] = 40;
    widths[4] = 20;
    widths[5] = 0;
    EXPECT_EQ(b->column_width(2), 140 - 28 - 60);
    const struct {
        int x, col;
    } at[] = {
        {9, -1}, {10, 0},  {23, 0},  {24, 1},  {38, 2},   {89, 2},
        {90, 3}, {129, 3}, {130, 4}, {149, 4}, {150, -1},
    };
    for (const auto &c : at) EXPECT_EQ(b->column_at(c.x), c.col) << "x " << c.x;

    int x, y, w, h;
    ASSERT_EQ(b->cell_rect(3, 3, x, y, w, h), 0);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 20 + 24);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(b->cell_rect(0, 0, x, y, w, h), -1);
    EXPECT_EQ(b->cell_rect(21, 0, x, y, w, h), -1);
    EXPECT_EQ(b->cell_rect(1, 5, x, y, w, h), -1);

    // a box with a border: columns start inside it
    b->box(FL_DOWN_BOX);
    int dx = Fl::box_dx(FL_DOWN_BOX);
    EXPECT_EQ(b->column_at(10 + dx), 0);
    EXPECT_EQ(b->column_width(2), 140 - 2 * dx - 28 - 60);
}

TEST_F(IndexedBrowser, CellRectsMatchWhereRowsAreDrawn) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(0, 0, 160, 204);
    win->end();
    static const int widths[] = {14, 14, -100, 0};
    b->column_widths(widths);
    b->heights = {12, 30, 0, 12, 45, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    b->set_rows((int)b->heights.size());
    show_and_wait(win);
    b->position(30);
    b->drawn.clear();
    b->redraw();
    Fl::flush();
    ASSERT_FALSE(b->drawn.empty());
    for (const Drawn &d : b->drawn) {
        int x, y, w, h;
        ASSERT_EQ(b->cell_rect(d.row, 0, x, y, w, h), 0);
        EXPECT_EQ(y, d.y) << "row " << d.row;
        EXPECT_EQ(h, d.h) << "row " << d.row;
        EXPECT_EQ(x, d.x) << "row " << d.row;
        EXPECT_NE(d.row, 3) << "a row of height 0 is not drawn";
    }
    // what is drawn is on screen: the mark of row 4 (top at 42 - 30)
    EXPECT_EQ(pixel(win, 1, 12 + 5), 0x000000u);
}

TEST_F(IndexedBrowser, TapSelectsRowAndCallsBackEveryTime) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(0, 0, 160, 204);
    win->end();
    static const int widths[] = {14, 14, -100, 40, 0};
    b->column_widths(widths);
    b->heights.assign(10, 12);
    b->set_rows(10);
    TapLog log;
    b->callback(log_tap, &log);
    show_and_wait(win);

    tap(win, 5, 2 * 12 + 6); // row 3, mark column
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.row, 3);
    EXPECT_EQ(log.column, 0);
    EXPECT_EQ(b->selected_row(), 3);

    tap(win, 60, 2 * 12 + 6); // the same row again, summary column
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.row, 3);
    EXPECT_EQ(log.column, 2);

    tap(win, 130, 6 * 12 + 1); // row 7, date column
    EXPECT_EQ(log.calls, 3);
    EXPECT_EQ(log.row, 7);
    EXPECT_EQ(log.column, 3);
}

// A release (and drag) whose press the list did not take does nothing:
// a press that went to a window which then closed leaves its release to
// the window below.
TEST_F(IndexedBrowser, ReleaseWithoutItsPressDoesNothing) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(0, 0, 160, 100);
    Fl_List_Browser *lb = new Fl_List_Browser(0, 100, 160, 100);
    win->end();
    b->heights.assign(5, 12);
    b->set_rows(5);
    b->select_row(2);
    lb->add("@.one");
    lb->add("@.two");
    TapLog log;
    b->callback(log_tap, &log);
    int lb_calls = 0;
    lb->callback([](Fl_Widget *, void *p) { ++*static_cast<int *>(p); }, &lb_calls);
    show_and_wait(win);

    release(win, 60, 2 * 12 + 6);
    release(win, 60, 105);
    EXPECT_EQ(log.calls, 0);
    EXPECT_EQ(b->selected_row(), 2);
    EXPECT_EQ(lb_calls, 0);
    EXPECT_EQ(lb->value(), 0);

    tap(win, 60, 3 * 12 + 6); // their own taps still act
    tap(win, 60, 105);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.row, 4);
    EXPECT_EQ(lb_calls, 1);
    EXPECT_EQ(lb->value(), 1);
}

TEST_F(IndexedBrowser, SetRowsKeepsOrDropsTheSelection) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(0, 0, 160, 204);
    win->end();
    b->heights.assign(40, 12);
    b->set_rows(40);
    show_and_wait(win);

    EXPECT_EQ(b->select_row(30), 1); // scrolls it into view
    EXPECT_GT(b->position(), 0);
    int pos = b->position();
    b->set_rows(40); // a reload with the same rows
    EXPECT_EQ(b->selected_row(), 30);
    EXPECT_EQ(b->position(), pos);

    b->heights.assign(10, 12);
    b->set_rows(10); // fewer rows: the selection is gone, the view back in range
    EXPECT_EQ(b->selected_row(), 0);
    EXPECT_EQ(b->position(), 0);

    // a subclass selecting through item_select before giving the count
    b->heights.assign(40, 12);
    b->item_select(Fl_Indexed_Browser::row_item(25), 1);
    b->set_rows(40);
    EXPECT_EQ(b->selected_row(), 25);
    b->item_select(nullptr, 1); // "no such key"
    b->set_rows(40);
    EXPECT_EQ(b->selected_row(), 0);
}

TEST_F(IndexedBrowser, KeyedReloadShowsTheRowPlainReloadKeepsTheView) {
    win = new Fl_Window(160, 220);
    TestBrowser *b = new TestBrowser(0, 0, 160, 204);
    win->end();
    show_and_wait(win);
    // a reload that names row 40 of a list that had no rows before
    b->heights.assign(50, 12);
    b->display(Fl_Indexed_Browser::row_item(40)); // with the old count: harmless
    b->item_select(Fl_Indexed_Browser::row_item(40), 1);
    b->set_rows(50);
    EXPECT_EQ(b->selected_row(), 40);
    int top = 39 * 12;
    EXPECT_LE(b->position(), top);
    EXPECT_GE(b->position() + 204, top + 12) << "row 40 in view";

    // the user pages back; a reload without key leaves the page alone
    ASSERT_EQ(b->page(-1), 1);
    int pos = b->position();
    b->set_rows(50);
    EXPECT_EQ(b->position(), pos);
    EXPECT_EQ(b->selected_row(), 40);

    // a tap on another row, then a reload: the view stays too
    tap(win, 60, 6);
    int tapped = b->selected_row();
    EXPECT_GT(tapped, 0);
    b->set_rows(50);
    EXPECT_EQ(b->position(), pos);
    EXPECT_EQ(b->selected_row(), tapped);
}

// Pager, browser and window of one paging test.
struct Paged : public WindowFixture {
    TestBrowser *list = nullptr;
    pager *pg = nullptr;
    void build(int rows) {
        win = new Fl_Window(160, 220);
        list = new TestBrowser(0, 0, 160, 204);
        pg = new pager(152, 204, 8, 16);
        win->end();
        list->heights.assign(rows, 12);
        list->set_rows(rows);
        pg->attach_pager(list);
        show_and_wait(win);
    }
    void page_down() { tap(win, 155, 215); }
    void page_up() { tap(win, 155, 207); }
};

TEST_F(Paged, PagerPagesTheBrowser) {
    build(50); // 600 pixels through 204: 17 whole rows a page
    EXPECT_EQ(pg->target(), static_cast<Pager_Target *>(list));
    EXPECT_EQ(list->can_page(-1), 0);
    EXPECT_EQ(list->can_page(1), 1);
    EXPECT_EQ(pixel(win, 156, 215), rgb_of(FL_FOREGROUND_COLOR)) << "down arrow live";

    list->drawn.clear();
    page_down();
    EXPECT_EQ(list->position(), 204);
    EXPECT_EQ(list->first_drawn(), 18);
    page_down(); // the last page ends with the last row
    EXPECT_EQ(list->position(), 600 - 204);
    EXPECT_EQ(list->can_page(1), 0);
    page_down();
    EXPECT_EQ(list->position(), 600 - 204);
    EXPECT_NE(pixel(win, 156, 215), rgb_of(FL_FOREGROUND_COLOR)) << "down arrow grey";

    page_up();
    EXPECT_EQ(list->position(), 192);
    page_up();
    EXPECT_EQ(list->position(), 0);
    EXPECT_EQ(list->can_page(-1), 0);
}

// the main window and the dialogs act on the row under a tap, also after
// the pager has moved the view
TEST_F(Paged, TapAfterPagingHitsTheRowOnScreen) {
    build(50);
    static const int widths[] = {14, 14, -100, 0};
    list->column_widths(widths);
    TapLog log;
    list->callback(log_tap, &log);
    page_down(); // rows 18 .. 34 on screen
    tap(win, 60, 12 + 6);
    EXPECT_EQ(log.row, 19);
    EXPECT_EQ(log.column, 2);
    int x, y, w, h;
    ASSERT_EQ(list->cell_rect(19, 2, x, y, w, h), 0);
    EXPECT_EQ(y, 12) << "the cell is where the row is on screen";

    Fl_List_Browser *lb = new Fl_List_Browser(0, 0, 160, 204);
    lb->textsize(10);
    win->add(lb);
    pg->attach_pager(lb);
    for (int i = 1; i <= 60; i++) lb->add(("@.line " + std::to_string(i)).c_str());
    lb->redraw();
    Fl::flush();
    page_down();
    int top = lb->topline();
    ASSERT_GT(top, 1);
    tap(win, 50, 2);
    EXPECT_EQ(lb->value(), top);
}

TEST_F(Paged, ShortListDoesNotPage) {
    build(5);
    page_down();
    EXPECT_EQ(list->position(), 0);
}

TEST_F(Paged, EitherMayBeDeletedFirst) {
    build(50);
    win->remove(list);
    delete list; // the pager forgets it
    list = nullptr;
    EXPECT_EQ(pg->target(), nullptr);
    page_down(); // nothing to page, nothing breaks

    Fl_List_Browser *lb = new Fl_List_Browser(0, 0, 160, 204);
    win->add(lb);
    pg->attach_pager(lb);
    win->remove(pg);
    delete pg;
    pg = nullptr;
    EXPECT_EQ(lb->attached_pager(), nullptr);
    EXPECT_EQ(lb->page(1), 0);
}

TEST_F(WindowFixture, ListBrowserPagesByWholeLines) {
    win = new Fl_Window(160, 220);
    Fl_List_Browser *lb = new Fl_List_Browser(0, 0, 160, 204);
    lb->textsize(10);
    lb->box(FL_FLAT_BOX);
    pager *pg = new pager(152, 204, 8, 16);
    win->end();
    pg->attach_pager(lb);
    for (int i = 1; i <= 60; i++)
        lb->add(("@.line " + std::to_string(i)).c_str(), (void *)(intptr_t)i);
    show_and_wait(win);
    ASSERT_EQ(lb->topline(), 1);
    EXPECT_FALSE(lb->can_page(-1));

    tap(win, 155, 215);
    int top = lb->topline();
    ASSERT_GT(top, 10);
    // the new page starts with the first line that was not wholly shown
    int line_h = lb->position() / (top - 1);
    EXPECT_EQ(lb->position() % (top - 1), 0);
    EXPECT_EQ(top - 1, 204 / line_h);
    tap(win, 155, 207);
    EXPECT_EQ(lb->topline(), 1);
    EXPECT_EQ(lb->position(), 0);

    // a tap selects the line under it and calls back with value() set
    struct Hit {
        int calls = 0, value = -1;
    } hit;
    lb->callback(
        [](Fl_Widget *w, void *p) {
            auto *h = static_cast<Hit *>(p);
            h->calls++;
            h->value = static_cast<Fl_Browser *>(w)->value();
        },
        &hit);
    tap(win, 50, 2);
    EXPECT_EQ(hit.calls, 1);
    EXPECT_EQ(hit.value, 1);
    tap(win, 50, 2);
    EXPECT_EQ(hit.calls, 2) << "a second tap on the same line calls back too";

    // below the last line of a short list: no line, value() 0
    lb->clear();
    lb->add("@.only");
    Fl::flush();
    tap(win, 50, 150);
    EXPECT_EQ(hit.calls, 3);
    EXPECT_EQ(hit.value, 0);
}

TEST_F(WindowFixture, PageGroupPagesItsChildren) {
    win = new Fl_Window(160, 220);
    Fl_Group *client = new Fl_Group(0, 0, 160, 204);
    // as the edit dialog makes it: taller than the client area around it
    Fl_Paged_Group *pgroup = new Fl_Paged_Group(0, 0, 160, 220);
    pgroup->color(FL_WHITE);
    Fl_Box *top = new Fl_Box(5, 0, 150, 15, "top");
    Fl_Box *low = new Fl_Box(5, 400, 150, 100, "low");
    pgroup->end();
    client->end();
    pager *pg = new pager(152, 204, 8, 16);
    win->end();
    pg->attach_pager(pgroup);
    show_and_wait(win);

    EXPECT_EQ(pgroup->visible_height(), 204);
    EXPECT_EQ(pgroup->content_height(), 500);
    tap(win, 155, 215);
    EXPECT_EQ(low->y(), 400 - 204);
    EXPECT_EQ(top->y(), -204);
    tap(win, 155, 215); // clamped: the last child's bottom at the page's bottom
    EXPECT_EQ(low->y() + low->h(), 204);
    EXPECT_EQ(pgroup->can_page(1), 0);
    tap(win, 155, 207);
    tap(win, 155, 207);
    EXPECT_EQ(top->y(), 0);
    EXPECT_EQ(pgroup->can_page(-1), 0);
    EXPECT_EQ(pixel(win, 80, 100), 0xffffffu) << "white page";
}

// about box: a timeout looks at the window it shows and presses OK
struct AboutSeen {
    std::vector<std::string> labels;
    bool modal = false;
};

void look_and_close(void *p) {
    auto *seen = static_cast<AboutSeen *>(p);
    Fl_Window *w = Fl::first_window();
    if (!w) return;
    seen->modal = w->modal();
    for (int i = 0; i < w->children(); i++) {
        Fl_Widget *c = w->child(i);
        if (c->label()) seen->labels.push_back(c->label());
    }
    for (int i = 0; i < w->children(); i++) {
        Fl_Widget *c = w->child(i);
        if (c->label() && std::string(c->label()) == "OK") c->do_callback();
    }
}

TEST(AboutBox, ShowsTitleAndVersionUntilOk) {
    AboutSeen seen;
    Fl::add_timeout(0.3, look_and_close, &seen);
    about_box("To Do", "1.4");
    EXPECT_TRUE(seen.modal);
    ASSERT_GE(seen.labels.size(), 3u);
    EXPECT_EQ(seen.labels[0], "To Do");
    EXPECT_EQ(seen.labels[1], "Version 1.4");
    EXPECT_EQ(Fl::first_window(), nullptr) << "the about window is gone";

    seen = AboutSeen();
    Fl::add_timeout(0.3, look_and_close, &seen);
    about_box("@-> 100%s", nullptr); // shown as they are
    ASSERT_GE(seen.labels.size(), 2u);
    EXPECT_EQ(seen.labels[0], "@-> 100%s");
    EXPECT_EQ(seen.labels[1], "Version ");
}

} // namespace
