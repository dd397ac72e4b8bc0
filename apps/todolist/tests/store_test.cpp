// store_test.cpp - item store operations on a private HOME.
#include <algorithm>

#include "settings.h"
#include "store.h"
#include "todo_home.h"

namespace {

using S = std::string;
using Keys = std::vector<int32_t>;

// Exercises listing, saving, deleting and purging of items on a private data file. fill() stores a
// fixed set of items and list() writes a settings file before listing, so an expected result is
// simply a vector of keys. Tests on flags plant raw values and compare bytes, because the public
// item does not show whether a record is modified or deleted. The counter calls from the fixture
// checks that listeners hear of a completed change once and of a failed or empty one not at all.
Keys keys_of(const std::vector<TodoItem> &items) {
    Keys k;
    for (const TodoItem &it : items) k.push_back(it.key);
    return k;
}

time_t local_time(int day_offset, int h, int m, int s) {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    // The day may leave the month, as 31 + 1 does; mktime carries it into the next month. With
    // tm_isdst at -1 it also works out daylight saving for the resulting day.
    tm.tm_mday += day_offset;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

class StoreTest : public ListenedHome {
  protected:
    // The fixed item set of the order and filter tests; key 15 is deleted.
    void fill() {
        ASSERT_EQ(save_item(10, make(1, 2, 0, 0, "beta")), 0);
        ASSERT_EQ(save_item(11, make(2, 1, local_time(1, 12, 0, 0), 0, "Alpha")), 0);
        ASSERT_EQ(save_item(12, make(1, 2, local_time(0, 23, 59, 59), 0, "alpha")), 0);
        ASSERT_EQ(
            save_item(13, make(1, 3, local_time(-1, 9, 0, 0), local_time(-1, 10, 0, 0), "gamma")),
            0);
        ASSERT_EQ(save_item(14, make(2, 2, 0, 1000, "Beta")), 0);
        ASSERT_EQ(save_item(15, make(1, 1, 0, 0, "gone")), 0);
        ASSERT_EQ(delete_item(15), 0);
    }
    // The keys list_items gives; list_summaries gives the same items in
    // the same order, with their summaries.
    Keys list(int filter, const SettingsMap &file) {
        settings_save(home + "/.to-do", file);
        SettingsMap m, m2;
        std::vector<TodoItem> items = list_items(filter, m);
        ListedSummaries rows = list_summaries(filter, m2);
        EXPECT_EQ(rows.keys, keys_of(items));
        for (size_t i = 0; i < rows.size() && i < items.size(); i++)
            EXPECT_STREQ(rows.summary(i), items[i].summary.c_str());
        EXPECT_TRUE(m == m2);
        return keys_of(items);
    }
};

TEST_F(StoreTest, SortOrders) {
    fill();
    // By due date the undated 10 and 14 come first, since their due is 0. By completion the open
    // items 11, 12 and 10 precede 14, completed at 1000, and 13, completed yesterday. By summary
    // case is ignored: a byte order would put Beta, key 14, before alpha, key 12.
    const struct {
        const char *sort;
        Keys want;
    } cases[] = {
        {"priority", {11, 12, 10, 14, 13}},  {"due", {10, 14, 13, 12, 11}},
        {"completed", {11, 12, 10, 14, 13}}, {"summary", {11, 12, 10, 14, 13}},
        {"i_order", {10, 11, 12, 13, 14}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(ALL_CATEGORIES, {{"sort", c.sort}, {"show_completed", "1"}}), c.want)
            << c.sort;

    // Any other value keeps the order of the hash walk.
    Keys walk;
    // Takes the expected order from the file itself, as the hash order is not known beforehand.
    // The header fails is_item_key, and the deleted key 15 is left out by hand.
    for (const RawRecord &r : all_raw()) {
        int32_t k;
        DBT d = {const_cast<char *>(r.key.data()), r.key.size()};
        if (is_item_key(d, &k) && k != 15) walk.push_back(k);
    }
    // "Priority" with a capital is not a known order, so the names are case-sensitive.
    for (const char *other : {"Priority", "", "random"})
        EXPECT_EQ(list(ALL_CATEGORIES, {{"sort", other}, {"show_completed", "1"}}), walk) << other;
}

TEST_F(StoreTest, Filters) {
    fill();
    // Hiding completed items drops 13 and 14. The due filter drops only 11, which is due tomorrow,
    // and keeps the undated 10 and 14. Filter 0 means category 0, which has no items here; 255 is
    // the value for all categories.
    const struct {
        const char *what;
        int filter;
        SettingsMap file;
        Keys want;
    } cases[] = {
        {"all", 255, {{"sort", "i_order"}, {"show_completed", "1"}}, {10, 11, 12, 13, 14}},
        {"hide completed", 255, {{"sort", "i_order"}, {"show_completed", "0"}}, {10, 11, 12}},
        {"key missing hides completed", 255, {{"sort", "i_order"}}, {10, 11, 12}},
        {"only due",
         255,
         {{"sort", "i_order"}, {"show_completed", "1"}, {"show_only_due", "1"}},
         {10, 12, 13, 14}},
        {"category 1", 1, {{"sort", "i_order"}, {"show_completed", "1"}}, {10, 12, 13}},
        {"category 2 open", 2, {{"sort", "i_order"}, {"show_completed", "0"}}, {11}},
        {"category 0", 0, {{"sort", "i_order"}, {"show_completed", "1"}}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(list(c.filter, c.file), c.want) << c.what;
}

TEST_F(StoreTest, OnlyDueEndsAtTheStartOfTomorrow) {
    // The limit is exclusive: one second before midnight is in, midnight itself is out. Due 0
    // means undated and stays in, and the negative due date counts as past.
    ASSERT_EQ(save_item(20, make(0, 1, local_time(0, 23, 59, 59), 0, "tonight")), 0);
    ASSERT_EQ(save_item(21, make(0, 1, local_time(1, 0, 0, 0), 0, "midnight")), 0);
    ASSERT_EQ(save_item(22, make(0, 1, 0, 0, "undated")), 0);
    ASSERT_EQ(save_item(23, make(0, 1, -100, 0, "before 1970")), 0);
    EXPECT_EQ(list(ALL_CATEGORIES, {{"sort", "i_order"}, {"show_only_due", "1"}}),
              (Keys{20, 22, 23}));
}

TEST_F(StoreTest, DefaultsWithoutSettingsFile) {
    fill();
    SettingsMap m;
    // The defaults show completed items and sort by priority, so 13 and 14 appear and the order is
    // that of the "priority" case above.
    EXPECT_EQ(keys_of(list_items(ALL_CATEGORIES, m)), (Keys{11, 12, 10, 14, 13}));
    EXPECT_EQ(settings_get(m, "sort"), "priority");
    EXPECT_EQ(settings_get(m, "show_priority"), "1");
    EXPECT_EQ(m.count("list_wrap"), 0u);
}

TEST_F(StoreTest, ListingWithoutDataFileStillLoadsTheSettings) {
    SettingsMap m = {{"caller", "x"}};
    // The settings must be loaded even though there is nothing to list, because the caller reads
    // its display options from the same map. Keys the settings do not know stay in it.
    EXPECT_TRUE(list_items(ALL_CATEGORIES, m).empty());
    EXPECT_EQ(settings_get(m, "show_priority"), "1") << "the defaults without ~/.to-do";
    EXPECT_EQ(settings_get(m, "caller"), "x");
    ASSERT_EQ(todo_settings_set("show_priority", "0"), 0);
    SettingsMap again;
    EXPECT_TRUE(list_items(ALL_CATEGORIES, again).empty());
    EXPECT_EQ(settings_get(again, "show_priority"), "0") << "a first start follows ~/.to-do";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StoreTest, SaveReadRoundTrip) {
    TodoItem it = make(7, 5, 1015000000, 1015999999, "Buy milk");
    it.note = "two\nlines";
    it.extra = "sync-id";
    int32_t key = 0;
    // Key 0 asks for a new item, and the chosen key comes back through the third argument.
    ASSERT_EQ(save_item(0, it, &key), 0);
    EXPECT_NE(key, 0);
    EXPECT_EQ(calls, 1);
    TodoItem back = read_item(key);
    EXPECT_EQ(back.key, key);
    EXPECT_EQ(back.category, 7);
    EXPECT_EQ(back.priority, 5);
    EXPECT_EQ(back.due, 1015000000);
    EXPECT_EQ(back.completed, 1015999999);
    EXPECT_EQ(back.note, "two\nlines");
    EXPECT_EQ(back.extra, "sync-id");
    EXPECT_EQ(back.summary, "Buy milk");
    // A saved item carries the modified flag alone.
    EXPECT_EQ(raw_value(key)[0], '\x01');

    int32_t second = 0;
    ASSERT_EQ(save_item(0, it, &second), 0);
    EXPECT_GT(second, key); // the next free key (key + 1 within one second)
    EXPECT_EQ(read_item(second).summary, "Buy milk");
}

TEST_F(StoreTest, ReadingAMissingKeyGivesDefaults) {
    ASSERT_EQ(save_item(20, make(1, 1, 0, 0, "x")), 0);
    TodoItem it = read_item(21);
    EXPECT_EQ(it.priority, 3);
    EXPECT_EQ(it.summary, "");
    ASSERT_EQ(alerts().size(), 1u);
    // The file opens but the key is absent, so the message comes from the lookup and not from
    // dbopen.
    EXPECT_EQ(alerts()[0].rfind("get: ", 0), 0u);
    EXPECT_EQ(read_item(0).priority, 3); // key 0 never opens the file
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(StoreTest, DeleteLeavesTombstoneAndSaveRevives) {
    put_raw({{key_bytes(30), B("\x04\x03"
                               "2\x1f"
                               "0\x1f"
                               "0\x1f"
                               "n\x1f"
                               "e\x1f"
                               "kept\0")},
             {key_bytes(31), B("\x01")}});
    ASSERT_EQ(delete_item(30), 0);
    EXPECT_EQ(calls, 1);
    S v = raw_value(30);
    // 0x04 with 0x01 and 0x02 added gives 0x07.
    EXPECT_EQ(v[0], '\x07'); // modified and deleted set, third flag kept
    // A delete changes only the flag byte; category and text stay, so the record can still be read
    // and saved again.
    EXPECT_EQ(v.substr(1), B("\x03"
                             "2\x1f"
                             "0\x1f"
                             "0\x1f"
                             "n\x1f"
                             "e\x1f"
                             "kept\0"));
    EXPECT_EQ(read_item(30).summary, "kept");

    SettingsMap m;
    settings_save(home + "/.to-do", {{"show_completed", "1"}});
    for (const TodoItem &it : list_items(ALL_CATEGORIES, m)) EXPECT_NE(it.key, 30);

    ASSERT_EQ(delete_item(31), 0); // a value too short for the fields
    // The one-byte value is filled up with category 0 and an empty text with its NUL, and its
    // flags go from 0x01 to 0x03.
    EXPECT_EQ(raw_value(31), B("\x03\x00\x00"));

    EXPECT_EQ(delete_item(0), 0);
    EXPECT_EQ(delete_item(99), 0); // no record: nothing written, nobody told
    EXPECT_EQ(raw_value(99), "<none>");
    // Keys 30 and 31 account for the two calls; the deletes of 0 and 99 returned 0 without a
    // change.
    EXPECT_EQ(calls, 2);

    TodoItem it = read_item(30);
    ASSERT_EQ(save_item(30, it), 0);
    // Saving builds a fresh value instead of editing the old one, so 0x07 becomes 0x01.
    EXPECT_EQ(raw_value(30)[0], '\x01'); // live again, third flag cleared
    bool listed = false;
    for (const TodoItem &i : list_items(ALL_CATEGORIES, m)) listed |= i.key == 30;
    EXPECT_TRUE(listed);
}

TEST_F(StoreTest, PurgeMarksCompletedItemsOfTheCategory) {
    // The completed field is hexadecimal 64, that is 100, and any non-zero value marks the item as
    // done.
    const S done = B("3\x1f"
                     "0\x1f"
                     "64\x1f\x1f\x1f"
                     "done\0");
    const S open = B("3\x1f"
                     "0\x1f"
                     "0\x1f\x1f\x1f"
                     "open\0");
    put_raw({{key_bytes(40), B("\x00\x03") + done},
             {key_bytes(41), B("\x05\x03") + done},
             {key_bytes(42), B("\x01\x03") + open},
             {key_bytes(43), B("\x01\x04") + done},
             {key_bytes(44), B("\x02\x03") + done},
             {B("\x2d\x00\x00"), B("\x00\x03") + done}}); // a 3-byte key: not an item
    // Expected in category 3: 40 goes from 0x00 to 0x02 and 41 from 0x05 to 0x07. 42 is still open
    // and 44 already deleted, so both keep their flags.
    ASSERT_EQ(purge_completed(3), 0);
    // One call for the whole purge, although two items changed.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(raw_value(40)[0], '\x02'); // the modified flag is not set
    EXPECT_EQ(raw_value(41)[0], '\x07');
    EXPECT_EQ(raw_value(42)[0], '\x01');
    EXPECT_EQ(raw_value(43)[0], '\x01'); // another category
    EXPECT_EQ(raw_value(44)[0], '\x02');
    EXPECT_EQ(raw_value(40).substr(1), B("\x03") + done);

    ASSERT_EQ(purge_completed(ALL_CATEGORIES), 0);
    // With all categories, 43 goes from 0x01 to 0x03, while 42 is still open and stays.
    EXPECT_EQ(raw_value(43)[0], '\x03');
    EXPECT_EQ(raw_value(42)[0], '\x01');
    EXPECT_EQ(raw_value_at(B("\x2d\x00\x00")), B("\x00\x03") + done);
    EXPECT_EQ(calls, 2);
}

TEST_F(StoreTest, ListenersRunAfterCloseAndSeeTheNewState) {
    struct Seen {
        std::vector<size_t> sizes;
    } seen;
    ListenerFunction reload = [](Fl_Widget *, void *d) {
        SettingsMap m;
        static_cast<Seen *>(d)->sizes.push_back(list_items(ALL_CATEGORIES, m).size());
    };
    add_change_listener(reload, nullptr, &seen);
    ASSERT_EQ(save_item(0, make(0, 1, 0, 0, "one")), 0);
    ASSERT_EQ(save_item(0, make(0, 1, 0, 0, "two")), 0);
    // The writers that replace the file with a copy: the listener reads
    // the new file.
    ASSERT_EQ(save_new_items({make(0, 1, 0, 0, "three"), make(0, 1, 0, 5, "four")}), 2);
    ASSERT_EQ(purge_completed(ALL_CATEGORIES), 0);
    remove_change_listener(reload, nullptr, &seen);
    ASSERT_EQ(save_item(0, make(0, 1, 0, 0, "five")), 0);
    EXPECT_EQ(seen.sizes, (std::vector<size_t>{1, 2, 4, 3}));
}

TEST_F(StoreTest, WriteThatCannotOpenCallsNoListener) {
    setenv("HOME", (home + "/missing").c_str(), 1);
    EXPECT_EQ(save_item(0, make(0, 1, 0, 0, "x")), 1);
    EXPECT_EQ(delete_item(5), 1);
    EXPECT_EQ(purge_completed(ALL_CATEGORIES), 1);
    EXPECT_EQ(calls, 0);
    // Each of the three refused writes raised its own alert.
    ASSERT_EQ(alerts().size(), 3u);
    EXPECT_EQ(alerts()[0], "dbopen: No such file or directory\n");
}

} // namespace
