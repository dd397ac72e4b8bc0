// big_record_test.cpp - records above the size limit that an older file holds.
// A test program of its own: DB 1.85 does not free the buffer in which a
// get or walk hands back a record larger than a page, and that leak (the
// library's, not the store's) is suppressed here only (db1_leaks.h).
#include <functional>

#include "categories.h"
#include "db1_leaks.h"
#include "store.h"
#include "todo_home.h"

namespace {

using S = std::string;

class BigRecordTest : public TodoHome {
  protected:
    static size_t listed() {
        SettingsMap m;
        return list_items(ALL_CATEGORIES, m).size();
    }
};

// An older file may hold an item or a categories record above the limit;
// it lists and walks, so it may be written again at no greater length
// (edited in place, marked deleted), but never made longer.
TEST_F(BigRecordTest, RecordAboveTheLimitMayBeReplacedNoLonger) {
    std::vector<CategoryEntry> cats;
    for (int i = 1; i <= 200; i++)
        cats.push_back({0, 0, uint8_t(i), "category number " + std::to_string(i) + S(10, 'c')});
    const S cats_text = categories_format(cats);
    TodoItem big = make(0, 3, 0, 0, S(6000, 's'));
    std::vector<RawRecord> recs = {
        {key_bytes(CATEGORIES_KEY), join_record_value(RECORD_MODIFIED, 0, cats_text)},
        {key_bytes(7), encode_item_value(big, 0)}};
    for (int i = 1; i <= 100; i++)
        recs.push_back({key_bytes(1000 + i), encode_item_value(make(0, 3, 0, 0, "old"), 0)});
    put_raw(recs);
    DB *db = open_store_for_reading();
    ASSERT_NE(db, nullptr);
    const size_t limit = store_record_limit(db);
    close_store(db);
    ASSERT_GT(cats_text.size(), limit);
    const size_t size = encode_item_value(big, 0).size();

    const struct {
        const char *what;
        std::function<void(TodoItem &)> edit;
        int rc;
        size_t value_size; // of the record afterwards
    } edits[] = {
        {"same length",
         [](TodoItem &it) {
             it.summary[0] = 'X';
             it.priority = 5;
         },
         0, size},
        {"shorter", [](TodoItem &it) { it.summary.resize(5990); }, 0, size - 10},
        // The record it replaces is the measure, not what it held once.
        {"back to its first length", [](TodoItem &it) { it.summary += S(10, 'y'); }, 1, size - 10},
        {"longer", [](TodoItem &it) { it.summary += "z"; }, 1, size - 10},
        {"marked complete (a longer date field)", [](TodoItem &it) { it.completed = 1700000000; },
         1, size - 10},
    };
    for (const auto &e : edits) {
        alerts().clear();
        TodoItem it = read_item(7);
        e.edit(it);
        EXPECT_EQ(save_item(7, it), e.rc) << e.what;
        EXPECT_EQ(alerts(), e.rc ? std::vector<S>{"put: Item too large\n"} : std::vector<S>())
            << e.what;
        EXPECT_EQ(raw_value(7).size(), e.value_size) << e.what;
    }
    // Shortened by the length of the date field, it can be marked complete.
    TodoItem it = read_item(7);
    it.summary.resize(it.summary.size() - 7);
    it.completed = 1700000000;
    EXPECT_EQ(save_item(7, it), 0);
    EXPECT_EQ(read_item(7).completed, 1700000000);
    EXPECT_EQ(delete_item(7), 0);

    // A rename to a name of the same length is written; one that lengthens
    // the record, or an added category, is not.
    alerts().clear();
    EXPECT_EQ(set_category(5, "category number 5" + S(10, 'C')), 0);
    EXPECT_EQ(category_name(5), "category number 5" + S(10, 'C'));
    EXPECT_EQ(set_category(6, "a longer name than it had before"), -1);
    EXPECT_EQ(set_category(ALL_CATEGORIES, "new"), -1);
    EXPECT_EQ(alerts(), std::vector<S>(2, "put: Categories too large\n"));
    EXPECT_EQ(category_name(6), "category number 6" + S(10, 'c'));
    EXPECT_EQ(listed(), 100u);
    EXPECT_EQ(system(("db_dump185 -p '" + data_file_path() + "' >/dev/null 2>&1").c_str()), 0);
}

} // namespace
