// record_test.cpp - record bytes against the real DB 1 library.
#include <climits>
#include <set>

#include "categories.h"
#include "store.h"
#include "todo_home.h"

namespace {

using S = std::string;

// Pins the stored form of an item by writing raw records with the database library and reading
// them through the store, and the other way round. A ValueCase holds the raw value and the fields
// that must come out of it; the first test feeds the whole table through read_item, list_items and
// count_category_items. The remaining tests cover encoding, cleaning of free text, date limits,
// key bytes, the choice of new keys and the header of a new file. The first table row doubles as
// the expected output of the encoder.
struct ValueCase {
    const char *what;
    int32_t key;
    S value;
    bool listed; // by list_items(255) with completed items shown
    uint8_t category;
    int32_t priority;
    time_t due, completed;
    S note, extra, summary;
};

// A value is a flag byte, a category byte, then text fields parted by 0x1f up to a NUL or the end.
// Dates are hexadecimal, so "10" is 16 and ffffff9c is -100. With five separators the fields are
// priority, due, completed, note, extra and summary. With four or six the last two fields are
// extra and summary and the note stays empty; with one the last field is the summary. The priority
// zz drops both dates as well and leaves priority 3. Missing fields take the same defaults.
const ValueCase value_cases[] = {
    {"stored example", 101,
     B("\x01\x04"
       "5\x1f"
       "0\x1f"
       "0\x1f"
       "n\x1f\x1f"
       "S\0"),
     true, 4, 5, 0, 0, "n", "", "S"},
    {"four separators", 102,
     B("\x01\x00"
       "2\x1f"
       "10\x1f"
       "0\x1f"
       "ex\x1f"
       "sum\0"),
     true, 0, 2, 16, 0, "", "ex", "sum"},
    {"single 3", 103,
     B("\x00\x01"
       "3\0"),
     true, 1, 3, 0, 0, "", "", ""},
    {"one byte", 104, B("\x01"), true, 0, 3, 0, 0, "", "", ""},
    {"empty value", 105, S(), true, 0, 3, 0, 0, "", "", ""},
    {"deleted", 106,
     B("\x03\x02"
       "1\x1f"
       "0\x1f"
       "0\x1f"
       "dn\x1f"
       "de\x1f"
       "ds\0"),
     false, 2, 1, 0, 0, "dn", "de", "ds"},
    {"no NUL", 107,
     B("\x01\x02"
       "4\x1f"
       "0\x1f"
       "0\x1f"
       "n\x1f"
       "x\x1f"
       "s"),
     true, 2, 4, 0, 0, "n", "x", "s"},
    {"text stops at NUL", 108,
     B("\x01\x00"
       "2\x1f"
       "0\x1f"
       "0\x1f"
       "a\x1f"
       "b\x1f"
       "c\0\x1f"
       "junk"),
     true, 0, 2, 0, 0, "a", "b", "c"},
    {"32-bit dates", 109,
     B("\x01\x00"
       "1\x1f"
       "ffffff9c\x1f"
       "7fffffff\x1f\x1f\x1f"
       "old\0"),
     true, 0, 1, -100, INT32_MAX, "", "", "old"},
    {"six separators", 110,
     B("\x01\x00"
       "1\x1f"
       "0\x1f"
       "0\x1f"
       "a\x1f"
       "b\x1f"
       "c\x1f"
       "d"),
     true, 0, 1, 0, 0, "", "c", "d"},
    {"bad numbers", 111,
     B("\x01\x00"
       "zz\x1f"
       "1\x1f"
       "1\x1f\x1f\x1f"
       "s"),
     true, 0, 3, 0, 0, "", "", "s"},
    {"one separator", 112,
     B("\x01\x00"
       "2\x1f"
       "only"),
     true, 0, 2, 0, 0, "", "", "only"},
    {"negative item key", -6,
     B("\x01\x00"
       "2\x1f"
       "0\x1f"
       "0\x1f\x1f\x1f"
       "neg\0"),
     true, 0, 2, 0, 0, "", "", "neg"},
};

class RecordTest : public TodoHome {};

TEST_F(RecordTest, ValuesWrittenWithDbopenReadThroughTheStore) {
    std::vector<RawRecord> raw;
    for (const ValueCase &c : value_cases) raw.push_back({key_bytes(c.key), c.value});
    // Records that are never items, whatever they hold.
    const S item_like = B("\x01\x00"
                          "1\x1f"
                          "0\x1f"
                          "0\x1f\x1f\x1f"
                          "not an item\0");
    raw.push_back({B("\x71\x00\x00"), item_like});         // a 3-byte key
    raw.push_back({B("\x71\x00\x00\x00\x00"), item_like}); // a 5-byte key
    // -5, -3 and 0 are never items, while -6 in the table above is one: being negative does not
    // rule a key out.
    raw.push_back({key_bytes(-5), item_like});
    raw.push_back({key_bytes(-3), item_like});
    raw.push_back({key_bytes(0), item_like});
    put_raw(raw);

    for (const ValueCase &c : value_cases) {
        // read_item does not look at the deleted flag, so key 106 comes back with its fields as
        // well.
        TodoItem it = read_item(c.key);
        EXPECT_EQ(it.key, c.key) << c.what;
        EXPECT_EQ(it.category, c.category) << c.what;
        EXPECT_EQ(it.priority, c.priority) << c.what;
        EXPECT_EQ(it.due, c.due) << c.what;
        EXPECT_EQ(it.completed, c.completed) << c.what;
        EXPECT_EQ(it.note, c.note) << c.what;
        EXPECT_EQ(it.extra, c.extra) << c.what;
        EXPECT_EQ(it.summary, c.summary) << c.what;
    }
    // Short, empty and malformed values are decoded without an alert.
    EXPECT_TRUE(alerts().empty());

    SettingsMap settings = {{"show_completed", "1"}};
    // Completed items must be shown, or key 109, whose completed date is INT32_MAX, would drop out
    // of the list.
    settings_save(home + "/.to-do", {{"show_completed", "1"}, {"sort", "i_order"}});
    std::set<int32_t> listed, want;
    for (const TodoItem &it : list_items(ALL_CATEGORIES, settings)) listed.insert(it.key);
    for (const ValueCase &c : value_cases)
        if (c.listed) want.insert(c.key);
    EXPECT_EQ(listed, want);
    // The nine are 102, 104, 105, 108 to 112 and -6.
    EXPECT_EQ(count_category_items(0), 9); // none of the odd keys counts
    EXPECT_EQ(count_category_items(2), 1); // the deleted one does not
}

TEST_F(RecordTest, EncodeGivesTheDeviceBytes) {
    TodoItem it;
    it.category = 4;
    it.priority = 5;
    it.note = "n";
    it.summary = "S";
    EXPECT_EQ(encode_item_value(it, RECORD_MODIFIED), value_cases[0].value);

    it.priority = -1;
    it.due = -100;
    it.completed = 0x1234abcd;
    // Skips the flag and category bytes and takes three numbers of eight hex digits with their
    // separators, 3 * 9 = 27 bytes. Negative numbers appear as 32-bit two's complement.
    EXPECT_EQ(encode_item_value(it, 0).substr(2, 27), B("ffffffff\x1f"
                                                        "ffffff9c\x1f"
                                                        "1234abcd\x1f"));
}

TEST_F(RecordTest, FreeTextCannotShiftFields) {
    TodoItem it;
    it.note = B("a\x1f"
                "b\0c");
    it.extra = "e\x1f";
    it.summary = B("s\0\x1f");
    S v = encode_item_value(it, RECORD_MODIFIED);
    // The search starts at 2 because the flag and category bytes may themselves be zero. The first
    // NUL after them must be the closing one.
    EXPECT_EQ(v.find('\0', 2), v.size() - 1);
    TodoItem back = decode_item_value(1, v.data(), v.size(), nullptr);
    // Each separator or NUL inside the text becomes one space, so the length is kept and the
    // number of fields stays right.
    EXPECT_EQ(back.note, "a b c");
    EXPECT_EQ(back.extra, "e ");
    EXPECT_EQ(back.summary, "s  ");
}

TEST_F(RecordTest, DatesBeyond32BitsAreClamped) {
    // The low 32 bits of 1 << 33 are all zero, so cutting it would give 0, which stands for no
    // date. Values within the range, -1 included, pass unchanged.
    struct {
        time_t in, out;
    } cases[] = {
        {(time_t)INT32_MAX + 1, INT32_MAX}, // 2038: would read back as 1901
        {(time_t)1 << 33, INT32_MAX},       // would lose its top bits
        {(time_t)INT32_MIN - 5, INT32_MIN}, {1015000000, 1015000000}, {-1, -1},
    };
    for (const auto &c : cases) {
        TodoItem it;
        it.due = c.in;
        it.completed = c.in;
        S v = encode_item_value(it, 0);
        TodoItem back = decode_item_value(1, v.data(), v.size(), nullptr);
        EXPECT_EQ(back.due, c.out) << c.in;
        EXPECT_EQ(back.completed, c.out) << c.in;
    }
}

TEST_F(RecordTest, KeysAreFourLittleEndianBytes) {
    EXPECT_EQ(key_bytes(-2), B("\xfe\xff\xff\xff"));
    EXPECT_EQ(key_bytes(0x01020304), B("\x04\x03\x02\x01"));
    int32_t k;
    // The lowest byte comes first, so these bytes are 0x7fffffff. DBT holds a non-const pointer,
    // hence the cast.
    DBT d = {const_cast<char *>("\xff\xff\xff\x7f"), 4};
    ASSERT_TRUE(decode_key(d, &k));
    EXPECT_EQ(k, INT32_MAX);
    d.size = 3;
    EXPECT_FALSE(decode_key(d, &k));
    EXPECT_FALSE(is_item_key(d, &k));
}

TEST_F(RecordTest, NewKeysAvoidTakenAndReservedKeys) {
    // The values do not matter here; a key is taken as soon as a record has it.
    put_raw({{key_bytes(500), "x"},
             {key_bytes(501), "x"},
             {key_bytes(100), "x"},
             {key_bytes(INT32_MAX), "x"}});
    DB *db = open_store_for_reading();
    ASSERT_NE(db, nullptr);
    // 500 and 501 are taken, so the search goes up to 502.
    EXPECT_EQ(new_item_key_at(db, 500), 502);
    EXPECT_EQ(new_item_key_at(db, 499), 499);
    // The starts 0, -9 and -1 are moved on by 100 before the search. From 0 that gives 100, which
    // is taken, so the result is 101; -9 gives 91 and -1 gives 99, while -10 is used as it is.
    EXPECT_EQ(new_item_key_at(db, 0), 101); // never 0, the new-item key
    EXPECT_EQ(new_item_key_at(db, -9), 91);
    EXPECT_EQ(new_item_key_at(db, -1), 99);
    EXPECT_EQ(new_item_key_at(db, -10), -10);
    // INT32_MAX is taken and the next key wraps to the lowest one instead of overflowing a signed
    // number.
    EXPECT_EQ(new_item_key_at(db, INT32_MAX), INT32_MIN);
    close_store(db);
}

TEST_F(RecordTest, NewFileIsDb185HashWithHeader) {
    DB *db = open_store_for_writing();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(close_store(db), 0);
    std::vector<RawRecord> recs = all_raw();
    // Opening a missing file for writing creates it and stores the header under key -2, before
    // there is any item.
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].key, key_bytes(-2));
    EXPECT_EQ(recs[0].value, B("\0\0To-Do:todo:0.10\0"));

    TodoItem it;
    it.summary = "Buy milk";
    ASSERT_EQ(save_item(0, it), 0);
    S path = data_file_path();
    // Outside tools check the format, so a mistake shared by the store's reader and writer would
    // still show.
    EXPECT_NE(run("file -b '" + path + "'").find("Berkeley DB 1.85 (Hash"), S::npos);
    S dump = run("db_dump185 -p '" + path + "'");
    EXPECT_NE(dump.find("To-Do:todo:0.10"), S::npos) << dump;
    EXPECT_NE(dump.find("Buy milk"), S::npos) << dump;
    EXPECT_EQ(all_raw().size(), 2u); // the header is not written again
}

TEST_F(RecordTest, OpenFailuresAreShown) {
    setenv("HOME", (home + "/missing").c_str(), 1);
    EXPECT_EQ(open_store_for_writing(), nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "dbopen: No such file or directory\n");
    // A failed read gives a blank item with priority 3 besides the alert, and its alert text
    // differs from that of a failed write.
    TodoItem it = read_item(5);
    EXPECT_EQ(it.summary, "");
    EXPECT_EQ(it.priority, 3);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[1], "dbopen error!: No such file or directory\n");
}

} // namespace
