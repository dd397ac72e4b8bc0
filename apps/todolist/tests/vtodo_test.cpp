// vtodo_test.cpp - the VTODO mapping: exact output, reading back, the outside reader and
// writer (python3-vobject), in three time zones.
#include <cstdlib>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include <orglib/msg.h>

#include "local_tm.h"
#include "test_support.h"
#include "todo_home.h"
#include "vtodo.h"

namespace {

using S = std::string;

// One zone on UTC, one east and one west of it. Local midnight in Berlin is still the previous day
// in UTC, and a late evening in New York is already the next, so a mix-up of local and UTC dates
// shows on one side or the other.
const char *const ZONES[] = {"UTC", "Europe/Berlin", "America/New_York"};

// Affects the whole process. Times made with local() before a change of zone keep their old
// instant, so tests set the zone first and build their items afterwards.
void set_zone(const char *zone) {
    setenv("TZ", zone, 1);
    tzset();
}

// The time defaults to midnight, which is what import stores for a DUE date.
time_t local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    struct tm tm = tm_of(y, mo, d, h, mi, s);
    return mktime(&tm);
}

// timegm ignores TZ, so the same arguments give the same instant in each zone. Used for completion
// times, which are written in UTC.
time_t utc(int y, int mo, int d, int h, int mi, int s) {
    struct tm tm = tm_of(y, mo, d, h, mi, s);
    return timegm(&tm);
}

class VtodoTest : public ListenedHome {
  protected:
    void SetUp() override {
        ListenedHome::SetUp();
        const char *tz = getenv("TZ");
        // Copied into a string, because the pointer from getenv may not survive a later setenv.
        old_tz = tz ? tz : "";
        had_tz = tz != nullptr;
    }
    void TearDown() override {
        // An unset TZ and an empty one mean different zones to the C library, so a variable that
        // was missing is removed again, not set to "".
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        // Applies the restored zone at once; changing the variable alone need not reach
        // localtime_r.
        tzset();
        ListenedHome::TearDown();
    }
    S old_tz;
    bool had_tz = false;

    static S written(int32_t key) {
        Capture c;
        write_vtodo(key, c.f);
        return c.text();
    }
    S write_file(int32_t key, const S &name = "out.vcs") {
        S path = home + "/" + name;
        FILE *f = fopen(path.c_str(), "w");
        write_vtodo(key, f);
        fclose(f);
        return path;
    }
    S file(const S &name, const S &text) {
        S path = home + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Imports path with standard output captured; returns what was printed.
    static S import_printing(const S &path) {
        fflush(stdout);
        testing::internal::CaptureStdout();
        import_vcalendar(path.c_str());
        return testing::internal::GetCapturedStdout();
    }
    // The live items of the data file, by key.
    std::vector<TodoItem> stored() {
        std::vector<TodoItem> all;
        for (const RawRecord &r : all_raw()) {
            DBT k = {const_cast<char *>(r.key.data()), r.key.size()};
            int32_t key;
            uint8_t flags;
            if (!is_item_key(k, &key)) continue;
            TodoItem it = decode_item_value(key, r.value.data(), r.value.size(), &flags);
            if (!(flags & RECORD_DELETED)) all.push_back(it);
        }
        std::sort(all.begin(), all.end(),
                  [](const TodoItem &a, const TodoItem &b) { return a.key < b.key; });
        return all;
    }
    static S peer(const char *mode, const S &path) {
        // only the system's interpreter sees Debian's python3-vobject
        return run(S("/usr/bin/python3 '") + VTODO_TEST_PEER + "' " + mode + " '" + path +
                   "' 2>&1");
    }
};

// The calendar object of the example item, line for line.
TEST_F(VtodoTest, ExampleItemInEveryZone) {
    for (const char *zone : ZONES) {
        SCOPED_TRACE(zone);
        set_zone(zone);
        // The last second of the local day. In New York that is 03:59:59 UTC on 18 May, so
        // DUE:20020517 comes out only if the date is taken in local time.
        TodoItem it = make(0, 2, local(2002, 5, 17, 23, 59, 59), 0, "Buy milk");
        // A key other than 0 names the record to store, so each zone's pass replaces the item of
        // the pass before.
        ASSERT_EQ(save_item(1015000000, it), 0);
        EXPECT_EQ(written(1015000000), "BEGIN:VCALENDAR\r\n"
                                       "VERSION:1.0\r\n"
                                       "BEGIN:VTODO\r\n"
                                       "DUE:20020517\r\n"
                                       "STATUS:NEEDS-ACTION\r\n"
                                       "DESCRIPTION;QUOTED-PRINTABLE:Buy milk\r\n"
                                       "PRIORITY:2\r\n"
                                       "UID:1015000000\r\n"
                                       "END:VTODO\r\n"
                                       "\r\n"
                                       "END:VCALENDAR\r\n"
                                       "\r\n");
    }
}

// The VTODO lines (between BEGIN:VTODO and END:VTODO) of other items.
TEST_F(VtodoTest, WrittenProperties) {
    // the items are made once the row's zone is set
    struct Row {
        const char *zone;
        std::function<TodoItem()> item;
        const char *lines;
    };
    // Sets category and extra to values that would be noticed if they reached the output.
    auto with_note = [] {
        TodoItem it = make(3, 5, 0, 0, "");
        it.note = "shop = corner";
        it.extra = "sync data";
        return it;
    };
    auto done = [](int d, int h, int mi, int s) {
        // Returns a function that holds copies of the numbers, since done's parameters are gone
        // when the row runs. Both completion times fall on another day locally: 02:30:05 UTC on
        // the 18th is 22:30:05 on the 17th in New York, and 22:30 UTC on the 17th is 00:30 on the
        // 18th in Berlin.
        return [=] { return make(0, 1, local(2002, 5, 17), utc(2002, 5, d, h, mi, s), "x"); };
    };
    // With an empty summary and note, the DESCRIPTION and ATTACH lines are left out, not written
    // empty.
    auto plain = [] { return make(0, 3, 0, 0, ""); };
    std::vector<Row> rows = {
        {"UTC", plain, "DUE:19700101\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:3\r\n"},
        {"Europe/Berlin", plain, "DUE:19700101\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:3\r\n"},
        // west of UTC time 0 is still the last day of 1969
        {"America/New_York", plain, "DUE:19691231\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:3\r\n"},
        // completion in UTC, whatever the zone; COMPLETED after STATUS
        {"America/New_York", done(18, 2, 30, 5),
         "DUE:20020517\r\nSTATUS:COMPLETED\r\nCOMPLETED:20020518T023005Z\r\n"
         "DESCRIPTION;QUOTED-PRINTABLE:x\r\nPRIORITY:1\r\n"},
        {"Europe/Berlin", done(17, 22, 30, 0),
         "DUE:20020517\r\nSTATUS:COMPLETED\r\nCOMPLETED:20020517T223000Z\r\n"
         "DESCRIPTION;QUOTED-PRINTABLE:x\r\nPRIORITY:1\r\n"},
        // the note is quoted-printable; category and extra are not written
        {"UTC", with_note,
         "DUE:19700101\r\nSTATUS:NEEDS-ACTION\r\n"
         "ATTACH;QUOTED-PRINTABLE:shop =3D corner\r\nPRIORITY:5\r\n"},
    };
    int32_t key = 2000;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.zone + S(" ") + r.lines);
        set_zone(r.zone);
        // Each row gets a key of its own, starting at 2001, so no row can read the record of an
        // earlier one.
        ASSERT_EQ(save_item(++key, r.item()), 0);
        S out = written(key);
        S head = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n";
        // The UID is the item's key and follows PRIORITY, so it belongs to the tail and the rows
        // need not know their keys.
        S tail = "UID:" + std::to_string(key) + "\r\nEND:VTODO\r\n\r\nEND:VCALENDAR\r\n\r\n";
        EXPECT_EQ(out, head + r.lines + tail);
    }
}

// Writing a key that has no record still gives a complete calendar: due time 0, priority 3, and
// the requested key as UID.
TEST_F(VtodoTest, UnstoredKeyWritesTheDefaultItem) {
    set_zone("UTC");
    EXPECT_EQ(written(77), "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\n"
                           "DUE:19700101\r\nSTATUS:NEEDS-ACTION\r\nPRIORITY:3\r\nUID:77\r\n"
                           "END:VTODO\r\n\r\nEND:VCALENDAR\r\n\r\n");
}

// What we write comes back through import with the same values.
TEST_F(VtodoTest, RoundTrip) {
    for (const char *zone : ZONES) {
        SCOPED_TRACE(zone);
        set_zone(zone);
        // The due time of 14:00 is there to be lost: only the date is written, so import gives
        // back local midnight.
        TodoItem open = make(4, 1, local(2031, 3, 30, 14, 0, 0), 0, "Renew passport");
        // The note mixes a colon, an ampersand and a line break, which must come back unchanged
        // although the format is line based.
        open.note = "forms: A & B\nphotos";
        TodoItem done = make(0, 5, local(2002, 10, 27, 9, 0, 0), utc(2002, 10, 28, 1, 2, 3), "Fix");
        ASSERT_EQ(save_item(100, open), 0);
        ASSERT_EQ(save_item(200, done), 0);
        S p1 = write_file(100, "a.vcs");
        S p2 = write_file(200, "b.vcs");
        // Both files have to exist before this point, because write_vtodo reads the stored record.
        // With the items gone, whatever is found later came from the import.
        ASSERT_EQ(delete_item(100), 0);
        ASSERT_EQ(delete_item(200), 0);
        ASSERT_TRUE(stored().empty());

        // Position 0 means the printed text begins with this message, not merely that it occurs
        // somewhere.
        EXPECT_EQ(import_printing(p1).find("Unhandled field: "), 0u);
        S printed = import_printing(p2);
        // COMPLETED and UID are written by us but reported as unhandled on import, so neither the
        // completion time nor the old key comes back.
        EXPECT_NE(printed.find("COMPLETED"), S::npos) << printed;
        EXPECT_NE(printed.find("UID"), S::npos) << printed;
        std::vector<TodoItem> got = stored();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].summary, "Renew passport");
        EXPECT_EQ(got[0].note, "forms: A & B\nphotos");
        EXPECT_EQ(got[0].priority, 1);
        EXPECT_EQ(got[0].due, local(2031, 3, 30)); // local midnight
        EXPECT_EQ(got[0].completed, 0);
        // The item was saved with category 4, but the category is not written, so the import
        // leaves it at 0.
        EXPECT_EQ(got[0].category, 0);
        EXPECT_EQ(got[1].summary, "Fix");
        EXPECT_EQ(got[1].due, local(2002, 10, 27)); // a daylight-saving change day
        // The real completion, 01:02:03 UTC on 28 October, is lost. STATUS:COMPLETED marks the
        // item with the due date instead.
        EXPECT_EQ(got[1].completed, got[1].due);    // completion is the due date
        // Empties the store for the next zone, whose pass checks for that and then expects exactly
        // two items.
        for (const TodoItem &it : got) ASSERT_EQ(delete_item(it.key), 0);
    }
}

// Import rules on hand-made files.
TEST_F(VtodoTest, ImportCases) {
    set_zone("Europe/Berlin");
    struct Row {
        const char *what;
        const char *text;
        std::vector<TodoItem> want; // key ignored
    };
    auto item = [](int prio, time_t due, time_t done, const char *summary, const char *note) {
        TodoItem it = make(0, prio, due, done, summary);
        it.note = note;
        return it;
    };
    std::vector<Row> rows = {
        {"status before due is not completed",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSTATUS:COMPLETED\r\nDUE:20020517\r\n"
         "DESCRIPTION:a\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, local(2002, 5, 17), 0, "a", "")}},
        {"priority 9 and a time part",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nPRIORITY:9\r\nDUE:20020517T235959\r\n"
         "STATUS:COMPLETED\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(9, local(2002, 5, 17), local(2002, 5, 17), "", "")}},
        {"lower-case names, no number, rolled-over day",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\ndue:20020230\r\npriority:high\r\n"
         "categories:WORK\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(0, local(2002, 3, 2), 0, "", "")}},
        {"an empty or odd DUE keeps what was there",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:\r\nEND:VTODO\r\nBEGIN:VTODO\r\n"
         "DUE:2002\r\nDUE:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "", ""), item(3, 0, 0, "", "")}},
        {"two calendars, events skipped",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDESCRIPTION:meeting\r\nEND:VEVENT\r\n"
         "BEGIN:VTODO\r\nDESCRIPTION:one\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:two\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "one", ""), item(3, 0, 0, "two", "")}},
        {"separator bytes are dropped",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION;QUOTED-PRINTABLE:a=1Fb=1Fc\r\n"
         "ATTACH:x\x1fy\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "abc", "xy")}},
        {"a base64 summary is not text",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION;ENCODING=BASE64:\r\n  aGVsbG8=\r\n\r\n"
         "ATTACH:kept\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "", "kept")}},
        {"vCalendar 1.0 keeps a backslash",
         "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nDESCRIPTION:a\\,b\\nc\r\n"
         "END:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "a\\,b\\nc", "")}},
        {"iCalendar 2.0 escapes",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nDESCRIPTION:a\\,b\\;c\\nd\\Ne\r\n"
         "END:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "a,b;c\nd\ne", "")}},
        {"CR LF in a text is a line feed",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION;QUOTED-PRINTABLE:Call Anna=0D=0Aat six\r\n"
         "ATTACH;QUOTED-PRINTABLE:a=0D=0A=0D=0Ab=0Dc=0D\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "Call Anna\nat six", "a\n\nb\rc\r")}},
        {"a VTODO on its own is not imported",
         "BEGIN:VTODO\r\nDESCRIPTION:alone\r\nEND:VTODO\r\n",
         {}},
        {"a card is not a calendar", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n", {}},
        {"unparsable text", "garbage\r\n", {}},
        {"a block after the calendar's END keeps the calendar",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:kept\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
         "BEGIN:VTODO\r\nDESCRIPTION:stray\r\nEND:VTODO\r\n"
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:after\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
         {item(3, 0, 0, "kept", "")}},
        {"folded lines before the damage",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:kept\r\n folded\r\nEND:VTODO\r\n"
         "END:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\n",
         {item(3, 0, 0, "kept folded", "")}},
        {"a calendar left open after a complete one",
         "BEGIN:VCALENDAR\nBEGIN:VTODO\nDESCRIPTION:one\nEND:VTODO\nEND:VCALENDAR\n"
         "BEGIN:VCALENDAR\nBEGIN:VTODO\nDESCRIPTION:open\nEND:VTODO\n",
         {item(3, 0, 0, "one", "")}},
        {"a calendar left open", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\n", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        S path = file("in.vcs", r.text);
        import_printing(path);
        std::vector<TodoItem> got = stored();
        ASSERT_EQ(got.size(), r.want.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].summary, r.want[i].summary);
            EXPECT_EQ(got[i].note, r.want[i].note);
            EXPECT_EQ(got[i].priority, r.want[i].priority);
            EXPECT_EQ(got[i].due, r.want[i].due);
            EXPECT_EQ(got[i].completed, r.want[i].completed);
            EXPECT_EQ(got[i].category, 0);
        }
        for (const TodoItem &it : got) ASSERT_EQ(delete_item(it.key), 0);
    }
}

TEST_F(VtodoTest, MissingFileImportsNothing) {
    // The listener's count must not move: a file that can't be opened causes no write, and so no
    // change notice.
    int before = calls;
    import_vcalendar((home + "/none.vcs").c_str());
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(calls, before);
}

// A failed import says so: the library's message on standard error, and 1
// when a file that is not empty gave nothing.
TEST_F(VtodoTest, FailedImportIsReported) {
    const S good = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:a\r\nEND:VTODO\r\n"
                   "END:VCALENDAR\r\n";
    struct Row {
        const char *what;
        S text; // "<none>": no such file
        int status;
        S message;
        size_t items;
    } rows[] = {
        {"a good file", good, 0, "", 1},
        {"an empty file", "", 0, "", 0},
        // A file read only in part fails and says what it stored.
        {"a block after the END", good + "BEGIN:VTODO\r\nEND:VTODO\r\n", 1,
         "parse error at line 6\nItems stored: 1\n", 1},
        // The library reads on past a line it cannot take.
        {"a damaged line in the second calendar",
         good + "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\n;:b\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 1,
         "parse error at line 8\nItems stored: 2\n", 2},
        {"a calendar left open", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\n", 1,
         "parse error at line 4\nItems stored: 0\n", 0},
        {"garbage", "garbage\r\n", 1, "parse error at line 1\nItems stored: 0\n",
         0},
        {"no such file", "<none>", 1, "can't open file '" + home + "/in.vcs' for reading\n", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        S path = home + "/in.vcs";
        unlink(path.c_str());
        if (r.text != "<none>") file("in.vcs", r.text);
        Capture err;
        FILE *old = msg_stream(err.f);
        int status = import_vcalendar(path.c_str());
        msg_stream(old);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(err.text(), r.message);
        std::vector<TodoItem> got = stored();
        EXPECT_EQ(got.size(), r.items);
        for (const TodoItem &it : got) ASSERT_EQ(delete_item(it.key), 0);
    }
}

// An item too large for a record is refused with the store's alert; the
// import goes on with the next VTODO and the items stored before stay.
TEST_F(VtodoTest, ImportGoesOnPastAnItemTooLarge) {
    for (int i = 1; i <= 100; i++) ASSERT_EQ(save_item(1000 + i, make(0, 3, 0, 0, "old")), 0);
    alerts().clear();
    auto todo = [](const S &text) {
        return "BEGIN:VTODO\r\nDESCRIPTION:" + text + "\r\nEND:VTODO\r\n";
    };
    S path = file("in.vcs", "BEGIN:VCALENDAR\r\n" + todo("before") + todo(S(65000, 'x')) +
                                todo("after") + "END:VCALENDAR\r\n");
    EXPECT_EQ(import_vcalendar(path.c_str()), 0);
    EXPECT_EQ(alerts(), std::vector<S>{"put: Item too large\n"});
    SettingsMap m;
    std::vector<TodoItem> items = list_items(ALL_CATEGORIES, m);
    ASSERT_EQ(items.size(), 102u);
    size_t old = 0, before = 0, after = 0;
    for (const TodoItem &it : items) {
        old += it.summary == "old";
        before += it.summary == "before";
        after += it.summary == "after";
    }
    EXPECT_EQ(old, 100u);
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(after, 1u);
    EXPECT_EQ(alerts().size(), 1u) << "the list reads every item";
}

// A file whose every VTODO was refused stored nothing: a failure, as a
// write that failed is.
TEST_F(VtodoTest, ImportThatStoresNothingFails) {
    S big = "BEGIN:VTODO\r\nDESCRIPTION:" + S(65000, 'x') + "\r\nEND:VTODO\r\n";
    S path = file("in.vcs", "BEGIN:VCALENDAR\r\n" + big + "END:VCALENDAR\r\n");
    alerts().clear();
    EXPECT_EQ(import_vcalendar(path.c_str()), 1);
    EXPECT_EQ(alerts(), std::vector<S>{"put: Item too large\n"});
    SettingsMap m;
    EXPECT_TRUE(list_items(ALL_CATEGORIES, m).empty());
}

// A long import stores every item under its own key in one pass; the
// keys count up from the current time, as one save after another gives.
TEST_F(VtodoTest, LongImportStoresEveryItemOnce) {
    const int n = 3000;
    S text = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < n; i++)
        text += "BEGIN:VTODO\r\nDESCRIPTION:item " + std::to_string(i) + "\r\nEND:VTODO\r\n";
    text += "END:VCALENDAR\r\n";
    ASSERT_EQ(save_item(0, make(0, 3, 0, 0, "there before")), 0);
    int before = calls;
    time_t t0 = time(nullptr);
    EXPECT_EQ(import_vcalendar(file("in.vcs", text).c_str()), 0);
    EXPECT_EQ(calls, before + 1) << "the listeners learn of the import once";
    std::vector<TodoItem> got = stored();
    ASSERT_EQ(got.size(), size_t(n + 1));
    std::set<S> names;
    EXPECT_EQ(got[0].summary, "there before");
    for (size_t i = 1; i < got.size(); i++) {
        names.insert(got[i].summary);
        if (i > 1) {
            EXPECT_EQ(got[i].key, got[i - 1].key + 1);
        }
    }
    EXPECT_EQ(names.size(), size_t(n));
    EXPECT_GE(got[0].key, t0 - 1);
}

TEST_F(VtodoTest, ImportingTwiceStoresTwice) {
    S path = file("in.vcs", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION:a\r\nEND:VTODO\r\n"
                            "END:VCALENDAR\r\n");
    // Nothing is matched against items already stored, so a second import of the same file adds a
    // second item under a new key and doesn't replace the first.
    import_vcalendar(path.c_str());
    import_vcalendar(path.c_str());
    std::vector<TodoItem> got = stored();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].key, got[1].key);
}

// python3-vobject reads what we write and gets the same values.
TEST_F(VtodoTest, PeerReadsWhatWeWrite) {
    for (const char *zone : ZONES) {
        SCOPED_TRACE(zone);
        set_zone(zone);
        // The completion is a UTC instant and must read 10:15:00 UTC in all three zones, while the
        // due date must stay the local 17 May.
        TodoItem it = make(0, 2, local(2002, 5, 17, 23, 59, 59), utc(2002, 5, 18, 10, 15, 0),
                           "Buy milk; eggs and bread");
        // The equals sign is the escape character of quoted-printable and the line break would end
        // the property, so both have to be encoded for the peer to read them.
        it.note = "Ask at the shop = counter\nthen home";
        ASSERT_EQ(save_item(1015000000, it), 0);
        S out = peer("read", write_file(1015000000));
        // The doubled backslash in the attach line stands for a backslash and an n: the peer
        // prints the line break in escaped form, which keeps each property on one line.
        EXPECT_EQ(out, "version='1.0'\n"
                       "due='2002-05-17'\n"
                       "status='COMPLETED'\n"
                       "completed='2002-05-18 10:15:00 UTC'\n"
                       "attach='Ask at the shop = counter\\nthen home'\n"
                       "description='Buy milk; eggs and bread'\n"
                       "priority='2'\n"
                       "uid='1015000000'\n"
                       "--\n");
    }
}

// Items python3-vobject wrote are stored by import.
TEST_F(VtodoTest, ImportsWhatThePeerWrote) {
    for (const char *zone : ZONES) {
        SCOPED_TRACE(zone);
        set_zone(zone);
        S path = home + "/peer.ics";
        // Empty output is the sign of success. An error message from the interpreter would land in
        // this string and stop the test before the import.
        ASSERT_EQ(peer("write", path), "");
        import_printing(path);
        std::vector<TodoItem> got = stored();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].summary, "Buy milk");
        EXPECT_EQ(got[0].priority, 2);
        EXPECT_EQ(got[0].due, local(2002, 5, 17));
        EXPECT_EQ(got[0].completed, 0);
        // The comma here and the line break in the note below must arrive as plain characters,
        // with no escapes left over.
        EXPECT_EQ(got[1].summary, "Call Anna, then Bob");
        EXPECT_EQ(got[1].note, "line one\nline two");
        EXPECT_EQ(got[1].priority, 5);
        EXPECT_EQ(got[1].due, local(2030, 1, 31));
        EXPECT_EQ(got[1].completed, got[1].due);
        EXPECT_EQ(got[2].summary, "No date");
        // Without a due date the field keeps its default of 0, in each zone.
        EXPECT_EQ(got[2].due, 0);
        for (const TodoItem &it : got) ASSERT_EQ(delete_item(it.key), 0);
    }
}

} // namespace
