// view_test.cpp - the to-do list's logic without a display: day ends and date presets,
// the command line, column widths and row building, silent reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <dirent.h>

#include "local_tm.h"
#include "task_rows.h"
#include "todo_args.h"
#include "todo_dates.h"
#include "todo_home.h"

namespace {

// Local time in a zone with daylight-saving changes, fixed for the tests.
struct Berlin : public ::testing::Environment {
    // Runs before the first test, so local() inside a test body already sees this zone. The tzset
    // call makes the C library take up the changed TZ.
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};
::testing::Environment *const berlin = ::testing::AddGlobalTestEnvironment(new Berlin);

// Seconds for a wall-clock time in the zone in force at the call; in Berlin 2026-03-11 08:00:00 is
// 07:00:00 UTC.
time_t local(int y, int mo, int d, int h, int mi, int s) {
    struct tm tm = tm_of(y, mo, d, h, mi, s);
    return mktime(&tm);
}

std::string shown(time_t t) {
    return format_date(t, "%Y-%m-%d %H:%M:%S %a");
}

} // namespace

TEST(DatePresets, Table) {
    struct Case {
        const char *what;
        time_t now;
        DatePreset preset;
        const char *expect;
    } cases[] = {
        {"today", local(2026, 3, 11, 8, 0, 0), PRESET_TODAY, "2026-03-11 23:59:59 Wed"},
        {"tomorrow at month end", local(2026, 1, 31, 12, 0, 0), PRESET_TOMORROW,
         "2026-02-01 23:59:59 Sun"},
        {"tomorrow at year end", local(2026, 12, 31, 23, 59, 0), PRESET_TOMORROW,
         "2027-01-01 23:59:59 Fri"},
        {"this week on a Sunday", local(2026, 3, 8, 10, 0, 0), PRESET_THIS_WEEK,
         "2026-03-14 23:59:59 Sat"},
        {"this week on a Saturday", local(2026, 3, 14, 1, 0, 0), PRESET_THIS_WEEK,
         "2026-03-14 23:59:59 Sat"},
        {"this week across the month", local(2026, 3, 30, 9, 0, 0), PRESET_THIS_WEEK,
         "2026-04-04 23:59:59 Sat"},
        {"across the spring change", local(2026, 3, 28, 9, 0, 0), PRESET_TOMORROW,
         "2026-03-29 23:59:59 Sun"},
        {"tomorrow past 2037 is clamped", local(2037, 12, 31, 9, 0, 0), PRESET_TOMORROW,
         "2037-12-31 23:59:59 Thu"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(preset_day_end(c.preset, c.now)), c.expect) << c.what;
}

TEST(DatePresets, DayEndsOfPickedDays) {
    struct Case {
        int y, m, d;
        const char *expect;
    } cases[] = {
        {2026, 10, 25, "2026-10-25 23:59:59 Sun"}, // the autumn change
        {2026, 2, 30, "2026-03-02 23:59:59 Mon"},  // rolls as mktime does
        {2038, 1, 1, "2037-12-31 23:59:59 Thu"},   // beyond the 32-bit record
        {9999, 12, 31, "2037-12-31 23:59:59 Thu"}, {1969, 12, 31, "1970-01-01 23:59:59 Thu"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(day_end(c.y, c.m, c.d)), c.expect) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DatePresets, DatePopupOfCompletedAndOpenItems) {
    // The first argument is the popup's row: 0 today, 1 tomorrow, 2 the end of the week, 3 no
    // date, stored as 0. Rows 0 and 3 are tried with both values of the completed flag, and only
    // row 0 depends on it.
    time_t now = local(2026, 3, 11, 8, 30, 5);
    EXPECT_EQ(date_popup_value(0, true, now), now) << "completed today is the present moment";
    EXPECT_EQ(shown(date_popup_value(0, false, now)), "2026-03-11 23:59:59 Wed");
    EXPECT_EQ(shown(date_popup_value(1, true, now)), "2026-03-12 23:59:59 Thu");
    EXPECT_EQ(shown(date_popup_value(2, true, now)), "2026-03-14 23:59:59 Sat");
    EXPECT_EQ(date_popup_value(3, true, now), 0);
    EXPECT_EQ(date_popup_value(3, false, now), 0);
}

TEST(DatePresets, PickerStartsAtTheDateOrToday) {
    int y, m, d;
    // Time 0 stands for no date, so the picker falls back to the day of the second argument; a
    // real date takes precedence over it.
    date_ymd(0, local(2026, 7, 4, 12, 0, 0), y, m, d);
    // Packs the three results into one number so that a single check covers them: 2026 * 10000 + 7
    // * 100 + 4 is 20260704.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20260704);
    date_ymd(local(2025, 1, 2, 23, 59, 59), local(2026, 7, 4, 12, 0, 0), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20250102);
}

// The counts include the program name. Find needs at least four words, import exactly three, and
// refresh accepts extra ones. Case is ignored and "--findings" still counts as find, but a
// shortened "--refres" or a single dash falls back to showing the list.
TEST(CommandLine, Table) {
    struct Case {
        std::vector<const char *> words;
        TodoCommand expect;
    } cases[] = {
        {{"todolist"}, TODO_SHOW},
        {{"todolist", "17"}, TODO_SHOW},
        {{"todolist", "--find", "out", "milk"}, TODO_FIND},
        {{"todolist", "--FIND", "out", "milk"}, TODO_FIND},
        {{"todolist", "--findings", "out", "milk", "more"}, TODO_FIND},
        {{"todolist", "--find", "out"}, TODO_SHOW}, // only an outfile: the key case
        {{"todolist", "--import", "a.vcs"}, TODO_IMPORT},
        {{"todolist", "--Import", "a.vcs"}, TODO_IMPORT},
        {{"todolist", "--import", "a.vcs", "b.vcs"}, TODO_SHOW},
        {{"todolist", "--import"}, TODO_SHOW},
        {{"todolist", "--refresh"}, TODO_REFRESH},
        {{"todolist", "--REFRESH", "x", "y"}, TODO_REFRESH},
        {{"todolist", "--refres"}, TODO_SHOW},
        {{"todolist", "-find", "out", "milk"}, TODO_SHOW},
    };
    for (const Case &c : cases) {
        std::vector<char *> argv;
        // The cast only satisfies the char ** parameter. The words are string literals, so the
        // callee must not write through these pointers.
        for (const char *w : c.words) argv.push_back(const_cast<char *>(w));
        // Ends the array with a null pointer as main's argv does; the count passed below comes
        // from c.words and leaves it out.
        argv.push_back(nullptr);
        EXPECT_EQ(todo_command((int)c.words.size(), argv.data()), c.expect)
            << c.words.size() << " words, " << (c.words.size() > 1 ? c.words[1] : "");
    }
}

// 0 is the answer for text that gives no key. 99999999999 exceeds the 32-bit maximum of 2147483647
// and also gives 0, not a clipped or wrapped key that might belong to another item.
TEST(CommandLine, KeysOfText) {
    EXPECT_EQ(key_of_text("17"), 17);
    EXPECT_EQ(key_of_text("-3"), -3);
    EXPECT_EQ(key_of_text(""), 0);
    EXPECT_EQ(key_of_text(nullptr), 0);
    EXPECT_EQ(key_of_text("milk"), 0);
    EXPECT_EQ(key_of_text("99999999999"), 0);
}

TEST(ListColumns, WidthsFromSettings) {
    // Settings are text read as numbers: "2" and "07" show their column, while "0", "x" and a
    // missing entry hide it with -999. The date column, when shown, is 4 wider than the 40 passed
    // in.
    struct Case {
        SettingsMap settings;
        std::vector<int> expect;
    } cases[] = {
        {{}, {14, -999, -100, -999, -999, 0, 0}},
        {{{"show_priority", "1"}}, {14, 14, -100, -999, -999, 0, 0}},
        {{{"show_priority", "2"}, {"show_date", "1"}}, {14, 14, -100, 44, -999, 0, 0}},
        {{{"show_category", "1"}, {"show_date", "0"}}, {14, -999, -100, -999, 20, 0, 0}},
        {{{"show_priority", "x"}, {"show_category", "07"}}, {14, -999, -100, -999, 20, 0, 0}},
    };
    for (const Case &c : cases) {
        int w[TASK_WIDTHS];
        task_column_widths(c.settings, 40, w);
        // Comparing whole vectors checks the number of widths too, so a changed TASK_WIDTHS fails
        // here until the rows are extended.
        EXPECT_EQ(std::vector<int>(w, w + TASK_WIDTHS), c.expect);
    }
}

TEST(ListRows, HeightsAndSelection) {
    ListedSummaries items;
    items.add(5, "one");
    items.add(17, "");
    items.add(9, "a long summary");
    // 10 pixels per started 20-pixel piece of text
    TextMeasure measure = [](const std::string &t, int width) {
        return (int)((t.size() * 5 + width - 1) / width) * 10;
    };
    int sel = -1;
    auto rows = task_rows(items, false, 24, 10, measure, 17, &sel);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].height, 12);
    EXPECT_EQ(rows[1].height, 12);
    EXPECT_EQ(sel, 2);
    rows = task_rows(items, true, 24, 10, measure, 4, &sel);
    EXPECT_EQ(rows[0].height, 10);
    EXPECT_EQ(rows[1].height, 0) << "an empty summary wraps to nothing";
    EXPECT_EQ(rows[2].height, 40);
    EXPECT_EQ(rows[2].key, 9);
    EXPECT_EQ(sel, 0) << "a key that is not listed selects nothing";
}

class PeekTest : public TodoHome {};

TEST_F(PeekTest, ReadsWithoutAlerts) {
    TodoItem it;
    EXPECT_FALSE(peek_item(40, &it)) << "no data file";
    // A failed read still fills the item with the requested key and the default priority.
    EXPECT_EQ(it.key, 40);
    EXPECT_EQ(it.priority, 3);
    int32_t key = 0;
    ASSERT_EQ(save_item(0, make(2, 1, 0, 0, "kept"), &key), 0);
    EXPECT_FALSE(peek_item(key + 1000, &it)) << "no such record";
    EXPECT_TRUE(peek_item(key, &it));
    EXPECT_EQ(it.summary, "kept");
    EXPECT_EQ(it.category, 2);
    EXPECT_TRUE(alerts().empty()) << "drawing a row never alerts";
}

// Every drawn row reads the file: a read must leave no descriptor (and so
// no lock) behind, or the next writer of any process would wait forever.
TEST_F(PeekTest, LeavesNoDescriptorOpen) {
    int32_t key = 0;
    ASSERT_EQ(save_item(0, make(0, 3, 0, 0, "row"), &key), 0);
    // The count includes the dot entries and the descriptor opendir itself uses. They occur in
    // both counts, so they cancel out in the comparison.
    auto open_fds = [] {
        int n = 0;
        if (DIR *d = opendir("/proc/self/fd")) {
            while (readdir(d)) n++;
            closedir(d);
        }
        return n;
    };
    // Taken after the save, so that only the reads below can change the count.
    int before = open_fds();
    TodoItem it;
    for (int i = 0; i < 5; i++) EXPECT_TRUE(peek_item(key, &it));
    // The miss is tried as well, since a read that finds nothing must also close the file.
    EXPECT_FALSE(peek_item(key + 1, &it));
    EXPECT_EQ(open_fds(), before);
}
