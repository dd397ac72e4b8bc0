// parse_test.cpp - parsing text into trees: table of inputs and expected dumps, error
// recovery, messages, stack limits and the entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "helpers.h"
#include "test_support.h"

using namespace calcard_test;

namespace {

// One input with everything its parse must produce. The name only labels a failure.
struct Case {
    const char *name;
    std::string in;
    std::string tree; // dump of the result, or "NULL"
    // The exact messages in order, so an empty list demands a silent parse.
    std::vector<std::string> msgs;
};

std::string card(const std::string &body) {
    return "BEGIN:VCARD\r\n" + body + "END:VCARD\r\n";
}

void run(const std::vector<Case> &cases) {
    for (const auto &c : cases) {
        // parse_dump empties the message list before it parses, so this call has to come before
        // the check of messages(), which then sees the messages of this case alone.
        EXPECT_EQ(parse_dump(c.in), c.tree) << c.name;
        EXPECT_EQ(messages(), c.msgs) << c.name;
        // The tree is already freed and its dump is a separate string, so nothing here still uses
        // the names; clearing them keeps one case's names from reaching the next.
        vobject_clear_names();
    }
}

// For tests that need files on disk; the base class supplies the directory as dir.
class ParseFiles : public TempDirTest {};

} // namespace

// N and ADR spread their values over fields by position. In "Doe;John;;Dr.;Jr.;X" the empty third
// value creates no field, and the sixth, for which no field is left, becomes the value of N
// itself. Groups nest from the name outwards: for home.work.tel, WORK hangs under TEL and HOME
// under WORK.
TEST(Parse, Structure) {
    run({
        {"calendar with a to-do",
         crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VTODO", "SUMMARY:Call", "END:VTODO",
               "END:VCALENDAR"}),
         "VCALENDAR\n    VERSION=\"1.0\"\n    VTODO\n        SUMMARY=\"Call\"\n",
         {}},
        {"event and to-do with properties between them",
         crlf({"BEGIN:VCALENDAR", "PRODID:x", "BEGIN:VEVENT", "DTSTART:1", "END:VEVENT", "TZ:+01",
               "BEGIN:VTODO", "END:VTODO", "DAYLIGHT:F", "END:VCALENDAR"}),
         "VCALENDAR\n    PRODID=\"x\"\n    VEVENT\n        DTSTART=\"1\"\n"
         "    TZ=\"+01\"\n    VTODO\n    DAYLIGHT=\"F\"\n",
         {}},
        {"empty blocks and two top-level objects",
         "BEGIN:VCARD\nEND:VCARD\nBEGIN:VCALENDAR\nEND:VCALENDAR\n",
         "VCARD\nVCALENDAR\n",
         {}},
        {"lower-case block lines and names take the table's spelling",
         "begin:vcard\ntel;home;type=work:1\nx-own:2\nend:vcard\n",
         "VCARD\n    TEL=\"1\"\n        HOME\n        type=\"WORK\"\n"
         "    x-own=\"2\"\n",
         {}},
        {"properties named for blocks",
         card("VCARD\r\nBEGIN\r\n:VTODO\r\n"),
         "VCARD\n    VCARD\n    BEGIN=\"VTODO\"\n",
         {"parse error at line 3"}},
        {"property named BEGIN with an unknown block name",
         card("BEGIN:VJOURNAL\r\n"),
         "VCARD\n    BEGIN=\"VJOURNAL\"\n",
         {}},
        {"groups",
         card("home.work.tel:1\r\n"),
         "VCARD\n    TEL=\"1\"\n        Grouping=\"WORK\"\n"
         "            Grouping=\"HOME\"\n",
         {}},
        {"fields",
         card("N:Doe;John;;Dr.;Jr.;X\r\nADR:;;Main St. 1;Town\r\n"),
         "VCARD\n    N=\"X\"\n        F=\"Doe\"\n        G=\"John\"\n"
         "        NPRE=\"Dr.\"\n        NSUF=\"Jr.\"\n"
         "    ADR\n        STREET=\"Main St. 1\"\n        L=\"Town\"\n",
         {}},
        {"values joined, empty ones dropped, blanks-only kept as empty",
         card("NOTE:A;;B\r\nFN:   \r\nDESCRIPTION:\r\nX:;\r\n"),
         "VCARD\n    NOTE=\"A;B\"\n    FN=\"\"\n    DESCRIPTION\n    X\n",
         {}},
        {"text after the last END that ends the input",
         card("") + "\r\n  -- trailer\r\n",
         "VCARD\n",
         {}},
    });
}

TEST(Parse, LineEndsAndFolding) {
    // A single expected tree for all the inputs: neither the form of the line end, nor blank
    // lines, nor a tab in place of the blank in the fold may show in the result.
    const std::string tree = "VCARD\n    NOTE=\"a b\"\n    FN=\"x\"\n";
    // The last input stops right after END:VCARD. Block lines are complete tokens in name mode, so
    // they need no line end, whereas a plain value cut off there would be lost.
    run({
        {"CR LF", "BEGIN:VCARD\r\nNOTE:a\r\n b\r\nFN:x\r\nEND:VCARD\r\n", tree, {}},
        {"LF", "BEGIN:VCARD\nNOTE:a\n b\nFN:x\nEND:VCARD\n", tree, {}},
        {"CR", "BEGIN:VCARD\rNOTE:a\r b\rFN:x\rEND:VCARD\r", tree, {}},
        {"LF CR", "BEGIN:VCARD\n\rNOTE:a\n\r b\n\rFN:x\n\rEND:VCARD\n\r", tree, {}},
        {"tab fold and blank lines", "BEGIN:VCARD\n\nNOTE:a\n\tb\n\n\nFN:x\nEND:VCARD\n", tree, {}},
        {"no line end after END", "BEGIN:VCARD\nNOTE:a\n b\nFN:x\nEND:VCARD", tree, {}},
    });
}

TEST(Parse, Escapes) {
    run({
        {"backslash line end and doubled backslash",
         card("NOTE:a\\\r\nb\\\\c\r\n"),
         "VCARD\n    NOTE=\"a\n             b\\c\"\n",
         {}},
        {"an escaped semicolon is a ';' of its field",
         card("N:a\\;b;c\r\n"),
         "VCARD\n    N\n        F=\"a;b\"\n        G=\"c\"\n",
         {}},
        {"outside a field it keeps both characters and one value",
         card("NOTE:a\\;b;c\r\n"),
         "VCARD\n    NOTE=\"a\\;b;c\"\n",
         {}},
        {"a quoted-printable field escapes it before the encoding",
         card("N;QP:a\\=3Bb;c\r\n"),
         "VCARD\n    N\n        QUOTED-PRINTABLE\n        F=\"a;b\"\n        G=\"c\"\n",
         {}},
        {"in lower case it is no escape",
         card("N;QP:a\\=3bb;c\r\n"),
         "VCARD\n    N\n        QUOTED-PRINTABLE\n        F=\"a\\=3bb\"\n        G=\"c\"\n",
         {}},
    });
}

TEST(Parse, QuotedPrintable) {
    run({
        {"escapes and soft breaks",
         card("NOTE;QUOTED-PRINTABLE:=41=42 c=\r\nd=0A=0De\r\n"),
         "VCARD\n    NOTE=\"AB cd\n            \re\"\n        QUOTED-PRINTABLE\n",
         {}},
        {"qp, ENCODING=qp, and lower-case digits that escape nothing",
         card("NOTE;qp:=3d=e9\r\nFN;ENCODING=quoted-printable:x=3Dy\r\n"),
         "VCARD\n    NOTE=\"=3d=e9\"\n        QUOTED-PRINTABLE\n"
         "    FN=\"x=y\"\n        ENCODING=\"QUOTED-PRINTABLE\"\n",
         {}},
        {"an = without two digits stays; the file goes on",
         card("NOTE;QP:a=xb = c\r\nFN:next\r\n"),
         "VCARD\n    NOTE=\"a=xb = c\"\n        QUOTED-PRINTABLE\n"
         "    FN=\"next\"\n",
         {}},
        {"encoded semicolon and fields",
         card("N;QP:Doe=3B Jr;John\r\n"),
         "VCARD\n    N\n        QUOTED-PRINTABLE\n        F=\"Doe; Jr\"\n"
         "        G=\"John\"\n",
         {}},
        {"the next property is plain again",
         card("NOTE;QP:=41\r\nFN:=41\r\n"),
         "VCARD\n    NOTE=\"A\"\n        QUOTED-PRINTABLE\n    FN=\"=41\"\n",
         {}},
    });
}

TEST(Parse, Base64) {
    run({
        {"on the same line",
         card("PHOTO;BASE64:QUJD\r\n\r\nFN:x\r\n"),
         "VCARD\n    PHOTO=[raw data]\n        BASE64\n        DATASIZE=3\n"
         "    FN=\"x\"\n",
         {}},
        {"from the indented line after the colon",
         card("PHOTO;ENCODING=BASE64;TYPE=GIF:\r\n    QUJD\r\n    QUI=\r\n\r\n"
              "FN:x\r\n"),
         "VCARD\n    PHOTO=[raw data]\n        ENCODING=\"BASE64\"\n"
         "        TYPE=\"GIF\"\n        DATASIZE=5\n    FN=\"x\"\n",
         {}},
        {"padding",
         card("X;BASE64:QUI=\r\n\r\n"),
         "VCARD\n    X=[raw data]\n        BASE64\n        DATASIZE=2\n",
         {}},
        {"stray character drops the value up to the blank line",
         card("X;BASE64:QU*JD\r\nQUJD\r\n\r\nFN:x\r\n"),
         "VCARD\n    X\n        BASE64\n    FN=\"x\"\n",
         {}},
        {"an empty base64 property before a plain one",
         card("X;BASE64:\r\nFN:x\r\n"),
         "VCARD\n    X\n        BASE64\n    FN=\"x\"\n",
         {}},
        {"two encodings choose base64 and leave no mode behind",
         card("X;BASE64;QUOTED-PRINTABLE:QUJD\r\n\r\nFN:=41\r\n"),
         "VCARD\n    X=[raw data]\n        BASE64\n        QUOTED-PRINTABLE\n"
         "        DATASIZE=3\n    FN=\"=41\"\n",
         {}},
        {"a DATASIZE parameter gives way to the data's own size",
         card("X;DATASIZE=7;BASE64:QUJD\r\n\r\n"),
         "VCARD\n    X=[raw data]\n        DATASIZE=3\n        BASE64\n",
         {}},
        {"input ends inside the data",
         "BEGIN:VCARD\r\nX;BASE64:QUJD\r\n",
         "NULL",
         {"parse error at line 3"}},
        // No line of base64 holds a ':'; real files often leave out the
        // blank line.
        {"the data ends before the next property",
         card("PHOTO;ENCODING=BASE64:QUJD\r\n QUJD\r\nTEL:1\r\n") + card("FN:second\r\n"),
         "VCARD\n    PHOTO=[raw data]\n        ENCODING=\"BASE64\"\n        DATASIZE=6\n"
         "    TEL=\"1\"\nVCARD\n    FN=\"second\"\n",
         {}},
        {"the data ends before the END line",
         card("PHOTO;BASE64:QUJD\r\n") + card("FN:second\r\n"),
         "VCARD\n    PHOTO=[raw data]\n        BASE64\n        DATASIZE=3\n"
         "VCARD\n    FN=\"second\"\n",
         {}},
        {"a stray character drops the value, not the next property",
         card("X;BASE64:QU*JD\r\nQUJD\r\nFN:x\r\n"),
         "VCARD\n    X\n        BASE64\n    FN=\"x\"\n",
         {}},
        {"CR CR LF is one line end inside the data",
         card("X;BASE64:QUJD\r\r\n QUI=\r\r\n\r\r\nFN:x\r\r\n"),
         "VCARD\n    X=[raw data]\n        BASE64\n        DATASIZE=5\n    FN=\"x\"\n",
         {}},
    });
}

// What damage costs depends on where it stands. Between cards, lines that begin with bytes no name
// can start with are skipped without a message; inside a card such a line is reported, and the
// properties around it survive. A block left open is closed by the next BEGIN of its kind or by
// the END of the calendar around it.
TEST(Parse, DamageStaysInsideItsCard) {
    const std::string good = card("FN:good\r\n");
    const std::string good_tree = "VCARD\n    FN=\"good\"\n";
    // "END:VCAR" matches no block, so it is read as an ordinary property named END, and the card
    // stays open until the next BEGIN:VCARD.
    run({
        {"a byte-order mark at the start", "\xef\xbb\xbf" + good, good_tree, {}},
        {"a byte-order mark where files were joined",
         good + "\xef\xbb\xbf" + good,
         good_tree + good_tree,
         {}},
        {"lines of other bytes between cards",
         good + "*\r\n-----\r\n" + good + "\xef\xbb\xbf*junk\r\n" + good,
         good_tree + good_tree + good_tree,
         {}},
        {"a damaged END line ends its card at the next BEGIN",
         "BEGIN:VCARD\r\nFN:a\r\nEND:VCAR\r\n" + good,
         "VCARD\n    FN=\"a\"\n    END=\"VCAR\"\n" + good_tree,
         {}},
        {"a to-do without END ends at the next to-do",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "DUE:1", "BEGIN:VTODO", "DUE:2", "END:VTODO",
               "END:VCALENDAR"}),
         "VCALENDAR\n    VTODO\n        DUE=\"1\"\n    VTODO\n        DUE=\"2\"\n",
         {}},
        {"a calendar END closes the to-do left open",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "DUE:1", "END:VCALENDAR"}) + good,
         "VCALENDAR\n    VTODO\n        DUE=\"1\"\n" + good_tree,
         {}},
        {"a line inside a card that starts no token",
         card("FN:a\r\n*junk\r\nTEL:1\r\n"),
         "VCARD\n    FN=\"a\"\n    TEL=\"1\"\n",
         {"parse error at line 3"}},
        {"a truncated last card keeps the cards before it",
         good + good + "BEGIN:VCARD\r\nFN:cut",
         good_tree + good_tree,
         {"parse error at line 8"}},
    });
}

TEST(Parse, ErrorsAndRecovery) {
    run({
        {"empty input", "", "NULL", {"parse error at line 1"}},
        {"text before the first BEGIN",
         "FN:x\nBEGIN:VCARD\nEND:VCARD\n",
         "NULL",
         {"parse error at line 1"}},
        {"VCARD without END", "BEGIN:VCARD\nFN:x\n", "NULL", {"parse error at line 3"}},
        {"a name alone on a line stays as a property without value",
         "BEGIN:VCARD\nFN:a\nLONELY\nTEL:1\nEND:VCARD\n",
         "VCARD\n    FN=\"a\"\n    LONELY\n    TEL=\"1\"\n",
         {"parse error at line 4"}},
        {"a broken parameter list leaves no encoding mode behind",
         "BEGIN:VCARD\nX;BASE64;=y:abc\nNOTE:hello\nEND:VCARD\n",
         "VCARD\n    X\n        BASE64\n    y=\"abc\"\n    NOTE=\"hello\"\n",
         {"parse error at line 2"}},
        {"an error inside a to-do keeps the calendar",
         crlf({"BEGIN:VCALENDAR", "BEGIN:VTODO", "=bad", "DUE:1", "END:VTODO", "END:VCALENDAR"}),
         "VCALENDAR\n    VTODO\n        bad\n        DUE=\"1\"\n",
         {"parse error at line 3"}},
        // The inner BEGIN ends the outer card; the END left over stands
        // between objects.
        {"a nested card fails the whole text",
         "BEGIN:VCARD\nBEGIN:VCARD\nEND:VCARD\nEND:VCARD\n",
         "NULL",
         {"parse error at line 4"}},
        {"letters after the last END",
         card("") + "trailing\r\n",
         "NULL",
         {"parse error at line 3"}},
        {"a colon after the last END", card("") + ":\r\n", "NULL", {"parse error at line 3"}},
        // Folded lines and a backslash line end count as the lines they are.
        {"line numbers count folded lines",
         "BEGIN:VCARD\r\nFN:a\r\n  b\r\nNOTE:x\\\r\ny\r\nTEL;HOME;\r\n VOICE:1\r\nEND:VCARD\r\n"
         "trailing\r\n",
         "NULL",
         {"parse error at line 9"}},
        {"completed objects of a text cut short are kept",
         "BEGIN:VCARD\nEND:VCARD\nBEGIN:VCALENDAR\nBEGIN:VTODO\nX:1\n",
         "VCARD\n",
         {"parse error at line 6"}},
        {"completed objects of a text failed otherwise are dropped",
         "BEGIN:VCARD\nEND:VCARD\nFN:x\n",
         "NULL",
         {"parse error at line 3"}},
    });
}

TEST(Parse, NoLimitOnListLengths) {
    // Lists take no room on the parser's stack as they grow, so the number
    // of objects, properties and values is bounded by memory alone.
    auto props = [](int n) {
        // Many properties within one card.
        std::string s = "BEGIN:VCARD\n";
        for (int i = 0; i < n; i++) s += "X:1\n";
        return s + "END:VCARD\n";
    };
    // The one shape whose top-level list itself grows, hence its count of 30000.
    auto objects = [](int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "BEGIN:VCARD\nEND:VCARD\n";
        return s;
    };
    // Growth one level down: many blocks inside a single calendar, so one top-level object is
    // expected.
    auto todos = [](int n) {
        std::string s = "BEGIN:VCALENDAR\n";
        for (int i = 0; i < n; i++) s += "BEGIN:VTODO\nDUE:1\nEND:VTODO\n";
        return s + "END:VCALENDAR\n";
    };
    // Many values on one line. The line ends in a semicolon, so an empty value follows the last
    // "v".
    auto values = [](int n) {
        std::string s = "BEGIN:VCARD\nX:";
        for (int i = 0; i < n; i++) s += "v;";
        return s + "\nEND:VCARD\n";
    };
    // These texts skip parse_dump, as a count is enough and a dump would be huge, so the messages
    // are set up by hand. They are cleared once and must stay empty through the four parses.
    messages().clear();
    vobject_set_error_handler(collect_message);
    struct {
        std::string text;
        size_t count; // top-level objects
    } cases[] = {
        {props(30000), 1},
        {objects(30000), 30000},
        {todos(30000), 1},
        {values(20000), 1},
    };
    for (auto &c : cases) {
        vobject *list = vobject_parse_buffer(c.text.data(), c.text.size());
        size_t n = 0;
        for (vobject *o = list; o; o = vobject_list_next(o)) n++;
        EXPECT_EQ(n, c.count) << c.text.size();
        // The text after << is evaluated only when the check fails, so messages()[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(messages().empty()) << messages()[0];
        vobject_list_free(list);
    }
    vobject_set_error_handler(nullptr);
    vobject_clear_names();
}

TEST(Parse, JoiningManyValuesIsLinear) {
    // Long values, many of them: quadratic joining would convert more than
    // a thousand million units here.
    const std::string value(300, 'v');
    // Each value carries its own semicolon, which leaves an empty value at the end of the line
    // that must not add to the text.
    std::string line = "NOTE:";
    for (int i = 0; i < 3000; i++) line += value + ";";
    std::string text = card(line + "\r\n");
    vobject *list = vobject_parse_buffer(text.data(), text.size());
    // The lines below read the list, so a failed parse has to end the test here.
    ASSERT_NE(list, nullptr);
    vobject *note = vobject_find_prop(list, "NOTE");
    // 3000 values of 300 characters, each with one separator except the last: 3000 * 301 - 1 =
    // 902999. This proves that nothing is lost or added; quadratic joining, at about 301 * 3000 *
    // 3000 / 2 units, would show up just in the running time.
    EXPECT_EQ(wide_length(vobject_wide(note)), 3000u * 301 - 1);
    vobject_list_free(list);
    vobject_clear_names();
}

TEST(Parse, EmptyValueReadsAsNoText) {
    std::string text = card("DESCRIPTION:\r\n");
    vobject *list = vobject_parse_buffer(text.data(), text.size());
    vobject *d = vobject_find_prop(list, "DESCRIPTION");
    ASSERT_NE(d, nullptr);
    // Nothing after the colon means no value at all, with a null text, unlike a value made of
    // blanks, which is kept as an empty one. Code that reads a value must allow for the null.
    EXPECT_EQ(vobject_kind(d), VALUE_NONE);
    EXPECT_EQ(vobject_wide(d), nullptr);
    // The helper maps a null text to "", so this check alone could not tell the two cases apart.
    EXPECT_EQ(wide_text(d), "");
    vobject_list_free(list);
    vobject_clear_names();
}

TEST(Parse, Stream) {
    FILE *f = tmpfile();
    // The text begins at offset 4, so the test can tell a return to where the parse began from a
    // rewind to the start of the file.
    fputs("junk", f);
    long start = ftell(f);
    fputs("BEGIN:VCARD\nFN:x\n", f); // no END: fails
    fseek(f, start, SEEK_SET);
    EXPECT_EQ(vobject_parse_stream(f), nullptr);
    // After a failed parse the stream is back where the caller had it, so the same bytes can be
    // tried again, as happens below.
    EXPECT_EQ(ftell(f), start);

    // Adding the missing END line completes the card, and the second parse from the same offset
    // succeeds.
    fseek(f, 0, SEEK_END);
    fputs("END:VCARD\n", f);
    fseek(f, start, SEEK_SET);
    vobject *list = vobject_parse_stream(f);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dump(list), "VCARD\n    FN=\"x\"\n");
    vobject_list_free(list);
    fclose(f);

    // A pipe cannot seek; the parse works all the same.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "BEGIN:VCARD\nEND:VCARD\n";
    // The count leaves out the terminating null, which is not part of the text. The few bytes fit
    // in the pipe's buffer, so the write does not wait for a reader.
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), (ssize_t)sizeof text - 1);
    // The reader sees the end of the input only once the write end is closed; left open, the parse
    // would wait for more.
    close(fds[1]);
    // The stream takes over the descriptor, so fclose(p) closes the read end as well.
    FILE *p = fdopen(fds[0], "r");
    list = vobject_parse_stream(p);
    EXPECT_NE(list, nullptr);
    vobject_list_free(list);
    fclose(p);
    vobject_clear_names();
}

TEST_F(ParseFiles, File) {
    messages().clear();
    vobject_set_error_handler(collect_message);
    // A file that can't be opened gives a null list and exactly one message through the handler.
    EXPECT_EQ(vobject_parse_file("/nonexistent/calcard/x.vcs"), nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "can't open file '/nonexistent/calcard/x.vcs' for reading\n");
    // Long paths are cut to 255 characters.
    messages().clear();
    std::string long_path = "/nonexistent/" + std::string(400, 'p');
    EXPECT_EQ(vobject_parse_file(long_path.c_str()), nullptr);
    ASSERT_EQ(messages().size(), 1u);
    // The 255 is the length of the whole message, not of the path, which alone has 13 + 400 = 413
    // characters.
    EXPECT_EQ(messages()[0].size(), 255u);
    // The path is text, never a format.
    messages().clear();
    EXPECT_EQ(vobject_parse_file("/nonexistent/%s%n%d"), nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "can't open file '/nonexistent/%s%n%d' for reading\n");
    // The messages checked so far came from failed opens; the handler is removed before the parse
    // that should succeed, and so that later tests do not inherit it.
    vobject_set_error_handler(nullptr);

    std::string path = dir + "/todo.vcs";
    const char *name = path.c_str();
    int fd = open(name, O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const char text[] = "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:20020517\r\n"
                        "END:VTODO\r\nEND:VCALENDAR\r\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)sizeof text - 1);
    close(fd);
    vobject *list = vobject_parse_file(name);
    // For a null list dump returns an empty string, so a failed parse shows up here as a mismatch
    // rather than a crash.
    EXPECT_EQ(dump(list), "VCALENDAR\n    VTODO\n        DUE=\"20020517\"\n");
    vobject_list_free(list);
    vobject_clear_names();
}
