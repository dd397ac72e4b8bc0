// task_browser.cpp - the to-do list widget.
#include "task_browser.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <orglib/fl_text.h>
#include <orglib/i18n.h>

#include <ctime>

#include "categories.h"
#include "settings.h"
#include "store.h"
#include "todo_args.h"
#include "todo_dates.h"

// Shows the stored to-do items as rows of a paged browser. load takes the filtered, sorted items
// but keeps just a key and a height for each; draw_row later fetches the item again by that key. A
// redraw therefore shows the item's current fields, in the order and at the heights of the last
// load. The wrap flag, column widths and category names are also set by load and relied on while
// drawing.
Task_Browser::Task_Browser(int x, int y, int w, int h, const char *label)
    : Fl_Paged_Indexed_Browser(x, y, w, h, label, 0) {
    type(FL_SELECT_BROWSER);
    box(FL_FLAT_BOX);
    has_scrollbar(0);
    column_widths(widths_);
}

Task_Browser::~Task_Browser() = default;

int Task_Browser::measure_height(const std::string &text, int width) {
    if (text.empty()) return 0;
    std::string shown = latin1_to_utf8(text);
    // fl_measure takes w as the wrap width and overwrites it with the measured width, hence the
    // copy.
    int w = width, h = 0;
    fl_measure(shown.c_str(), w, h, 0);
    return h;
}

void Task_Browser::load(int category, const char *key) {
    rows_.clear();
    SettingsMap settings;
    ListedSummaries items = list_summaries(category, settings);
    wrap_ = todo_setting_on(settings, "list_wrap");
    fl_font(textfont(), textsize());

    int date_width = 0;
    if (todo_setting_on(settings, "show_date")) {
        std::string today = format_date(time(nullptr), _("%b %d"));
        int h = 0;
        fl_measure(today.c_str(), date_width, h, 0);
    }
    task_column_widths(settings, date_width, widths_);
    if (todo_setting_on(settings, "show_category"))
        categories_ = list_categories();
    else
        categories_.clear();
    column_widths(widths_);

    int32_t k = key_of_text(key);
    int select = 0;
    rows_ = ::task_rows(
        items, wrap_, column_width(COL_SUMMARY), textsize(),
        [](const std::string &text, int width) { return measure_height(text, width); }, k, &select);
    if (k != 0) {
        // set_rows shows the row chosen here and checks it against the new
        // row count; row 0 (no such item) clears the selection.
        item_select(row_item(select), 1);
    }
    set_rows((int)rows_.size());
}

int32_t Task_Browser::row_key(int row) const {
    // The 0 for a row outside the list makes peek_item give draw_row a default item without
    // opening the file.
    if (row < 1 || row > (int)rows_.size()) return 0;
    return rows_[row - 1].key;
}

int Task_Browser::row_height(int row) const {
    if (row < 1 || row > (int)rows_.size()) return 0;
    return rows_[row - 1].height;
}

void Task_Browser::draw_row(int row, int x, int y, int w, int h) const {
    // A row whose item cannot be read is drawn from the default item; the
    // alert belongs to the action that needs the item, not to a redraw.
    TodoItem item;
    peek_item(row_key(row), &item);

    fl_font(textfont(), textsize());
    fl_color(selected_row() == row ? fl_contrast(textcolor(), selection_color()) : FL_BLACK);

    int c0 = column_width(COL_MARK);
    // Centres the 8 pixel box: a mark column of 14 puts bx at x + 3.
    int bx = x + (c0 - 8) / 2;
    fl_loop(bx, y + 2, bx, y + 10, bx + 8, y + 10, bx + 8, y + 2);
    if (item.completed != 0) {
        fl_line(bx + 2, y + 6, bx + 4, y + 8, bx + 10, y + 2);
        fl_line(bx + 3, y + 6, bx + 5, y + 8, bx + 11, y + 2);
    }

    int cx = x + c0;
    int pw = column_width(COL_PRIORITY);
    if (pw != 0) {
        char buf[16];
        snprintf(buf, sizeof buf, "%d", (int)item.priority);
        fl_draw(buf, cx, y, pw, h, FL_ALIGN_TOP | FL_ALIGN_INSIDE, 0, 0);
    }
    cx += pw;

    int sw = column_width(COL_SUMMARY);
    // From 5 up at least 1 pixel is left for text. The 4 taken off matches the width - 4 used by
    // task_rows, so text wraps here as it was measured.
    if (sw >= 5) {
        std::string s = latin1_to_utf8(item.summary);
        Fl_Align a = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
        if (wrap_) a |= FL_ALIGN_WRAP;
        fl_draw(s.c_str(), cx, y, sw - 4, h, a, 0, 0);
    }
    cx += sw;

    int dw = column_width(COL_DATE);
    if (dw != 0) {
        // A completed item shows its completion date even when it also has a due date.
        time_t t = item.completed != 0 ? item.completed : item.due;
        if (t == 0) {
            fl_draw("-", cx, y, dw, h, FL_ALIGN_TOP, 0, 0);
        } else {
            std::string d = format_date(t, _("%b %d"), 128);
            fl_draw(d.c_str(), cx, y, dw, h, FL_ALIGN_TOP | FL_ALIGN_CLIP, 0, 0);
        }
    }
    cx += dw;

    int kw = column_width(COL_CATEGORY);
    if (kw != 0) {
        // Stays for category 0 and for an id that is missing from the loaded list.
        std::string name = _("Others");
        for (const CategoryEntry &e : categories_)
            if (e.id == item.category) {
                name = latin1_to_utf8(e.name);
                break;
            }
        fl_draw(name.c_str(), cx, y, kw, h, FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_CLIP, 0, 0);
    }
}
