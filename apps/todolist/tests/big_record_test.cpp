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

class BigRecordTest : public TodoHome {};

// An older file may hold an item or a categories record above the limit;
// it lists and walks, so it may be written again (edited in place, marked
// complete, marked deleted) as long as it cannot keep growing: an item's
// texts never get longer, the categories record never does.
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

    // Each edit starts from what the record holds after the ones before.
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
         0, size - 3},
        {"a longer note", [](TodoItem &it) { it.note = "n"; }, 1, size - 3},
        {"a longer extra field", [](TodoItem &it) { it.extra = "e"; }, 1, size - 3},
        {"a byte moved from the summary to the note",
         [](TodoItem &it) {
             it.summary.pop_back();
             it.note = "n";
         },
         0, size - 3},
        // The shorter date field leaves no room for longer texts.
        {"reopened with a summary as long as the record was",
         [](TodoItem &it) {
             it.completed = 0;
             it.summary += S(7, 'r');
         },
         1, size - 3},
        {"dates at their longest", [](TodoItem &it) { it.due = INT32_MAX; }, 0, size + 4},
        {"reopened, no due date",
         [](TodoItem &it) {
             it.completed = 0;
             it.due = 0;
         },
         0, size - 10},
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
    const TodoItem after = read_item(7);
    EXPECT_EQ(after.note, "n");
    EXPECT_EQ(after.summary, "X" + S(5988, 's'));

    // Marked complete and reopened again and again, each time with the
    // texts a little longer: only the marks are written, the texts stay.
    const size_t texts = item_text_bytes(raw_value(7));
    for (int i = 0; i < 4; i++) {
        alerts().clear();
        TodoItem it = read_item(7);
        it.completed = it.completed ? 0 : 1700000000 + i;
        TodoItem longer = it;
        longer.summary += "g";
        EXPECT_EQ(save_item(7, longer), 1) << i;
        EXPECT_EQ(save_item(7, it), 0) << i;
        EXPECT_EQ(alerts(), std::vector<S>{"put: Item too large\n"}) << i;
        EXPECT_EQ(read_item(7).completed, it.completed) << i;
        EXPECT_EQ(item_text_bytes(raw_value(7)), texts) << i;
    }
    EXPECT_EQ(delete_item(7), 0);
    EXPECT_EQ(read_item(7).summary, after.summary);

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
