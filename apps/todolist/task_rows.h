// task_rows.h - the rows and column widths of the to-do list, worked out from the items
// and the display settings. No toolkit calls: the list widget passes in
// how it measures text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <harbel/settings.h>

#include "record.h"
#include "store.h"

// One listed item: its key and the row's height in pixels. Every drawing
// of the row reads the item again.
struct Task_Row {
    int32_t key;
    int height;
};

// Columns of the list: completion mark, priority, summary, date, category.
enum { COL_MARK, COL_PRIORITY, COL_SUMMARY, COL_DATE, COL_CATEGORY, TASK_WIDTHS = 7 };

// Fills the seven column-width entries from the settings: mark 14,
// priority 14 when show_priority, summary the rest, date date_width + 4
// when show_date, category 20 when show_category, the hidden ones -999,
// then two 0 entries. Settings are read as decimal numbers: any non-zero
// number shows a column.
void task_column_widths(const SettingsMap &settings, int date_width, int widths[TASK_WIDTHS]);

// measure(text, width): the height of text wrapped to width pixels.
typedef std::function<int(const std::string &, int)> TextMeasure;

// The rows of items in their order. With wrap each row is as high as its
// summary wrapped to width - 4 (0 for an empty summary), else text_size + 2.
// *select_row gets the row (from 1) whose key is select_key, 0 when none.
std::vector<Task_Row> task_rows(const ListedSummaries &items, bool wrap, int width, int text_size,
                                const TextMeasure &measure, int32_t select_key, int *select_row);

// The item of key as it stands in the data file, read without any alert
// (rows are drawn with it): false and the default item with key when it
// cannot be read.
bool peek_item(int32_t key, TodoItem *item);
