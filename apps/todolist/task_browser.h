// task_browser.h - the list of to-do items in the main window, one row per
// listed item in up to five columns (completion mark, priority, summary,
// date, category). The paged indexed browser under it pages, scrolls and
// keeps the selection; this class gives the rows, their heights and draws
// them, reading each drawn row's item from the data file.
#pragma once

#include <string>
#include <vector>

#include <harbel/categories.h>
#include <harbel/indexed_browser.h>

#include "task_rows.h"

class Task_Browser : public Fl_Paged_Indexed_Browser {
  public:
    Task_Browser(int x, int y, int w, int h, const char *label = 0);
    ~Task_Browser() override;

    // Rebuilds rows, widths and categories for category (0-254, or
    // ALL_CATEGORIES for every category) from the store and ~/.to-do, and
    // selects the row of the item whose decimal key is key ("" or "0" keeps
    // the selected row number; a key that no listed item has clears the
    // selection). The caller redraws.
    void load(int category, const char *key);

    // Key of row (from 1); 0 outside the rows.
    int32_t row_key(int row) const;
    // The listed rows, in display order.
    const std::vector<Task_Row> &task_rows() const { return rows_; }
    bool list_wrap() const { return wrap_; }

    // Height of text wrapped to width with the current font; 0 for "".
    static int measure_height(const std::string &text, int width);

  protected:
    int row_height(int row) const override;
    void draw_row(int row, int x, int y, int w, int h) const override;

  private:
    std::vector<Task_Row> rows_;
    std::vector<CategoryEntry> categories_; // only while the category column shows
    int widths_[TASK_WIDTHS] = {14, 14, -100, -999, -999, -999, 0};
    bool wrap_ = false;
};
