// task_rows.cpp - rows and column widths of the to-do list.
#include "task_rows.h"

#include "settings.h"

// The entries of a column-width array (the browsers' rule): hidden, and
// the column that takes the width the others leave.
enum { HIDDEN = -999, REST = -100 };

// Works out the list's layout from settings and items, and reads single items for drawing. Rows
// follow the order of the items, so row n belongs to items[n - 1]. peek_item goes back to the data
// file on each call with a nonzero key, so it depends on no earlier layout.
void task_column_widths(const SettingsMap &settings, int date_width, int widths[TASK_WIDTHS]) {
    widths[COL_MARK] = 14;
    widths[COL_PRIORITY] = todo_setting_on(settings, "show_priority") ? 14 : HIDDEN;
    widths[COL_SUMMARY] = REST;
    widths[COL_DATE] = todo_setting_on(settings, "show_date") ? date_width + 4 : HIDDEN;
    widths[COL_CATEGORY] = todo_setting_on(settings, "show_category") ? 20 : HIDDEN;
    widths[5] = 0;
    widths[6] = 0;
}

std::vector<Task_Row> task_rows(const ListedSummaries &items, bool wrap, int width, int text_size,
                                const TextMeasure &measure, int32_t select_key, int *select_row) {
    std::vector<Task_Row> rows(items.size());
    *select_row = 0;
    for (size_t i = 0; i < items.size(); i++) {
        int32_t key = items.keys[i];
        int h = text_size + 2;
        if (wrap) {
            const char *summary = items.summary(i);
            h = *summary ? measure(summary, width - 4) : 0;
        }
        rows[i] = {key, h};
        if (key == select_key && select_key != 0) *select_row = (int)i + 1;
    }
    return rows;
}

bool peek_item(int32_t key, TodoItem *item) {
    *item = TodoItem();
    item->key = key;
    if (key == 0) return true;
    DB *db = open_store_for_reading();
    if (!db) return false;
    std::string value;
    int rc = get_record(db, key, &value);
    // Closed before rc is checked, so the file's lock is released on both outcomes.
    close_store(db);
    if (rc != 0) return false;
    *item = decode_item_value(key, value.data(), value.size(), nullptr);
    return true;
}
