// writer_test.cpp - the writer's bytes, its memory forms, and round trips through the
// parser.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "helpers.h"
#include "test_support.h"

using namespace calcard_test;

namespace {

// The to-do application's VTODO for one item.
vobject *todo_calendar(const char *due, const char *summary, const char *note) {
    // Members are written in the order in which they are added, so the sequence here fixes the
    // order of the lines that the tests expect.
    vobject *cal = vobject_new("VCALENDAR");
    vobject_add_prop_text(cal, "VERSION", "1.0");
    vobject *todo = vobject_add_prop(cal, "VTODO");
    vobject_add_prop_text(todo, "DUE", due);
    vobject_add_prop_text(todo, "STATUS", "NEEDS-ACTION");
    // A NULL note or summary leaves its property out altogether; an empty string would still add
    // one.
    if (note) {
        vobject *p = vobject_add_prop_text(todo, "ATTACH", note);
        // A parameter without a value is enough to make the writer encode the text.
        vobject_add_prop(p, "QUOTED-PRINTABLE");
    }
    if (summary) {
        vobject *p = vobject_add_prop_text(todo, "DESCRIPTION", summary);
        vobject_add_prop(p, "QUOTED-PRINTABLE");
    }
    vobject_add_prop_text(todo, "PRIORITY", "2");
    vobject_add_prop_text(todo, "UID", "1015000000");
    return cal;
}

// A property P of a card, built by fn, written alone.
std::string card_line(void (*fn)(vobject *card)) {
    vobject *card = vobject_new("VCARD");
    fn(card);
    std::string s = write_mem(card);
    vobject_free(card);
    vobject_clear_names();
    // A card is written between these two strings; the empty line after END belongs to the block.
    const std::string head = "BEGIN:VCARD\r\n", tail = "END:VCARD\r\n\r\n";
    // The length test comes before the subtraction below, which would wrap around on a text
    // shorter than head and tail together. The "bad: " prefix makes a failed comparison show
    // everything that was written.
    if (s.compare(0, head.size(), head) || s.size() < head.size() + tail.size()) return "bad: " + s;
    return s.substr(head.size(), s.size() - head.size() - tail.size());
}

class WriterFiles : public TempDirTest {};

} // namespace

TEST(Writer, ToDoExampleItem) {
    vobject *cal = todo_calendar("20020517", "Buy milk", nullptr);
    EXPECT_EQ(write_mem(cal),
              crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VTODO", "DUE:20020517",
                    "STATUS:NEEDS-ACTION", "DESCRIPTION;QUOTED-PRINTABLE:Buy milk", "PRIORITY:2",
                    "UID:1015000000", "END:VTODO", "", "END:VCALENDAR", ""}));
    // The same bytes on a stream and in a file.
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    vobject_write(f, cal);
    // Closing the stream is what makes text and size final, so it precedes the comparison.
    fclose(f);
    EXPECT_EQ(std::string(text, size), write_mem(cal));
    free(text);
    vobject_free(cal);
    vobject_clear_names();
}

TEST(Writer, QuotedPrintableDescriptionWithLineBreak) {
    vobject *cal = todo_calendar("20020517", "milk; eggs\nand =", "n");
    std::string s = write_mem(cal);
    // The line ends on both sides pin a complete line: a longer value or an extra parameter would
    // not match.
    EXPECT_NE(s.find("\r\nATTACH;QUOTED-PRINTABLE:n\r\n"), std::string::npos);
    // The semicolon becomes =3B, the line feed =0A and the equals sign =3D, while spaces stay as
    // they are.
    EXPECT_NE(s.find("\r\nDESCRIPTION;QUOTED-PRINTABLE:milk=3B eggs=0Aand =3D\r\n"),
              std::string::npos)
        << s;
    vobject_free(cal);
    vobject_clear_names();
}

TEST(Writer, LonePropertyWritesNothing) {
    vobject *p = vobject_new("TEL");
    // Even with a property of its own, a root that is neither a card nor a calendar gives an empty
    // text.
    vobject_add_prop_text(p, "X", "1");
    EXPECT_EQ(write_mem(p), "");
    vobject_free(p);
    vobject_clear_names();
}

TEST(Writer, Lines) {
    struct {
        void (*build)(vobject *);
        const char *lines;
    } cases[] = {
        {[](vobject *c) {
             vobject *n = vobject_add_prop(c, "N");
             vobject_add_prop_text(n, "F", "Doe");
             vobject_add_prop_text(n, "G", "John");
             vobject_add_prop_text(n, "NSUF", "Jr.");
         },
         "N:Doe;John;;;Jr.\r\n"},
        {[](vobject *c) {
             vobject *n = vobject_add_prop_text(c, "N", "X");
             vobject_add_prop_text(n, "F", "Doe");
         },
         // The own value follows every field place.
         "N:Doe;;;;;X\r\n"},
        {[](vobject *c) { vobject_add_prop(c, "ADR"); }, "ADR:\r\n"},
        {[](vobject *c) {
             vobject *t = vobject_add_prop(c, "TEL");
             vobject *g = vobject_add_prop(t, "Grouping");
             vobject_set_text(g, "WORK");
             vobject_set_text(vobject_add_prop(g, "Grouping"), "home");
             vobject_add_prop(t, "PREF");
             vobject_set_text(vobject_add_prop(t, "TYPE"), "X");
             vobject_set_uint(t, 42);
         },
         "home.WORK.TEL;PREF;TYPE=X:42\r\n"},
        {[](vobject *c) {
             vobject *n = vobject_add_prop(c, "N");
             vobject_add_prop_text(n, "F", "a\\");
             vobject_add_prop_text(n, "G", "b\\\\c\\d");
         },
         // What the reader turns back into the same texts.
         "N:a\\\\;b\\\\\\c\\d\r\n"},
        {[](vobject *c) {
             // The reader decodes by any parameter named or valued so.
             vobject *x = vobject_add_prop_text(c, "X", "a=\n");
             vobject_set_text(vobject_add_prop(x, "TYPE"), "qp");
         },
         "X;TYPE=qp:a=3D=0A\r\n"},
        {[](vobject *c) {
             vobject *x = vobject_add_prop_text(c, "X", "ABC");
             vobject_set_text(vobject_add_prop(x, "TYPE"), "BASE64");
         },
         "X;TYPE=BASE64:\r\n    QUJD\r\n\r\n\r\n"},
        {[](vobject *c) { vobject_set_ulong(vobject_add_prop(c, "X"), 7); }, "X:7\r\n"},
        {[](vobject *c) {
             vobject *p = vobject_add_prop_text(c, "NOTE", std::string(80, 'a').c_str());
             vobject_add_prop(p, "QP");
         },
         "NOTE;QP:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=\r\n"
         "aaaaaa\r\n"},
        {[](vobject *c) {
             vobject *p = vobject_add_prop_text(c, "NOTE", "a=b\tc d");
             vobject_set_text(vobject_add_prop(p, "ENCODING"), "QUOTED-PRINTABLE");
         },
         "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=09c d\r\n"},
        {[](vobject *c) {
             // A line end in a value that is not encoded would end the line.
             vobject_add_prop_text(c, "NOTE", "two\nlines\r");
         },
         "NOTE;ENCODING=QUOTED-PRINTABLE:two=0Alines=0D\r\n"},
        {[](vobject *c) {
             vobject *p = vobject_add_prop(c, "PHOTO");
             vobject_add_prop(p, "BASE64");
             vobject_set_raw(p, "ABC", 3);
         },
         "PHOTO;BASE64:\r\n    QUJD\r\n\r\n\r\n"},
        {[](vobject *c) {
             vobject *p = vobject_add_prop(c, "X");
             vobject_set_raw(p, "AB", 2);
         },
         "X;ENCODING=BASE64:\r\n    QUI=\r\n\r\n\r\n"},
        {[](vobject *c) {
             vobject *p = vobject_add_prop(c, "X");
             vobject_set_text(vobject_add_prop(p, "ENCODING"), "BASE64");
             vobject_set_raw(p, std::string(49, 'A').c_str(), 49);
         },
         "X;ENCODING=BASE64:\r\n"
         "    QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB\r\n"
         "    QQ==\r\n\r\n\r\n"},
        {[](vobject *c) {
             // Base64 lines hold no field places: the fields are
             // parameters named for them, in the order of the members.
             vobject *n = vobject_add_prop(c, "N");
             vobject_add_prop_text(n, "NSUF", "Jr.");
             vobject_set_raw(n, "ABC", 3);
             vobject_add_prop_text(n, "F", "Doe Smith");
             vobject_add_prop(n, "G");
         },
         "N;NSUF=Jr.;F=Doe Smith;G;ENCODING=BASE64:\r\n    QUJD\r\n\r\n\r\n"},
        {[](vobject *c) {
             vobject *adr = vobject_add_prop(c, "ADR");
             vobject_set_text(vobject_add_prop(adr, "ENCODING"), "BASE64");
             vobject_set_uint(vobject_add_prop(adr, "PC"), 12345);
         },
         "ADR;ENCODING=BASE64;PC=12345:\r\n"},
        {[](vobject *c) {
             // Only a calendar holds nested blocks that read back; in a
             // card a member named VTODO is a property like any other.
             vobject *todo = vobject_add_prop(c, "VTODO");
             vobject_add_prop_text(todo, "DUE", "1");
         },
         "VTODO;DUE=1\r\n"},
        {[](vobject *c) { vobject_add_prop(c, "VCARD"); }, "VCARD\r\n"},
        {[](vobject *c) {
             // A Grouping member without a text is no group name.
             vobject_add_prop(vobject_add_prop_text(c, "X", "1"), "Grouping");
         },
         "X;Grouping:1\r\n"},
        {[](vobject *c) { vobject_add_prop(vobject_add_prop_text(c, "X", "vtodo"), "END"); },
         "X;END\r\n:vtodo\r\n"},
        {[](vobject *c) {
             vobject *x = vobject_add_prop_text(c, "X", "vcard");
             vobject_set_text(vobject_add_prop(x, "P"), "end");
         },
         "X;P=end\r\n:vcard\r\n"},
        {[](vobject *c) { vobject_add_prop_text(c, "END", "vcard x"); }, "END\r\n:vcard x\r\n"},
        {[](vobject *c) { vobject_add_prop_text(c, "BEGIN", "VJOURNAL"); }, "BEGIN:VJOURNAL\r\n"},
        {[](vobject *c) { vobject_add_prop_text(c, "BEGIN", std::string(32, 'x').c_str()); },
         "BEGIN\r\n:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"},
        {[](vobject *c) {
             // 28 characters, 32 once the backslashes are doubled.
             vobject_add_prop_text(c, "END", (std::string(24, 'x') + "\\\\\\\\").c_str());
         },
         "END\r\n:xxxxxxxxxxxxxxxxxxxxxxxx\\\\\\\\\\\\\\\\\r\n"},
    };
    for (auto &c : cases) EXPECT_EQ(card_line(c.build), c.lines);
}

// Field texts with ';' and backslashes, plain and quoted-printable, an
// empty one, and an own text of ORG: the lines, and the same texts read
// back.
TEST(Writer, FieldTexts) {
    struct {
        const char *prop, *field, *text, *line;
    } cases[] = {
        {"N", "F", "Doe; Smith", "N:Doe\\; Smith\r\n"},
        {"N", "G", "a\\;b", "N:;a\\\\\\;b\r\n"},
        // The reader drops the blanks after a ';'.
        {"N", "G", " Doe", "N;ENCODING=QUOTED-PRINTABLE:;=20Doe\r\n"},
        {"ADR", "STREET", "1; back\nyard",
         "ADR;ENCODING=QUOTED-PRINTABLE:;;1\\=3B back=0Ayard\r\n"},
        {"ORG", "ORGNAME", "Acme; Ltd", "ORG:Acme\\; Ltd\r\n"},
        // An empty first field is one, not a missing one.
        {"N", "F", "", "N: \r\n"},
        // The own value of a fielded property follows its places.
        {"ORG", nullptr, "Acme", "ORG:;;;;;Acme\r\n"},
    };
    for (auto &c : cases) {
        vobject *card = vobject_new("VCARD");
        if (c.field)
            vobject_add_prop_text(vobject_add_prop(card, c.prop), c.field, c.text);
        else
            vobject_add_prop_text(card, c.prop, c.text);
        std::string text = write_mem(card);
        EXPECT_EQ(text, "BEGIN:VCARD\r\n" + std::string(c.line) + "END:VCARD\r\n\r\n");
        vobject *back = vobject_parse_buffer(text.data(), text.size());
        ASSERT_NE(back, nullptr) << text;
        const vobject *prop = vobject_find_prop(back, c.prop);
        const vobject *m = c.field ? vobject_find_prop(prop, c.field) : prop;
        ASSERT_NE(m, nullptr) << text;
        EXPECT_NE(vobject_kind(m), VALUE_NONE) << text;
        EXPECT_EQ(wide_text(m), c.text) << text;
        vobject_list_free(back);
        vobject_free(card);
        vobject_clear_names();
    }
}

// A parameter value that would end early when read back is refused: the
// memory forms give NULL, the file forms write (and create) nothing.
TEST_F(WriterFiles, UnwritableParameterValues) {
    for (const char *value : {"a:b", "a;b", "a=b"}) {
        vobject *card = vobject_new("VCARD");
        vobject *tel = vobject_add_prop_text(card, "TEL", "123");
        vobject_set_text(vobject_add_prop(tel, "TYPE"), value);
        // The length starts at 99 and errno at 0 so that the checks below see values set by the
        // call itself, not leftovers.
        size_t length = 99;
        errno = 0;
        EXPECT_EQ(vobject_write_mem(nullptr, &length, card), nullptr) << value;
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(length, 0u);
        // Both the buffer and the length pointer may be NULL, and the refusal is the same.
        EXPECT_EQ(vobject_list_write_mem(nullptr, nullptr, card), nullptr);
        std::string path = dir + "/card.vcf";
        vobject_write_file(path.c_str(), card);
        vobject_list_write_file(path.c_str(), card);
        // The file must not exist at all. All three values share one path, so a file left by one
        // round would also be noticed in the next.
        EXPECT_NE(access(path.c_str(), F_OK), 0) << value;
        vobject_free(card);
    }
    // The same values in a field or as the property's own value are fine.
    vobject *card = vobject_new("VCARD");
    vobject_add_prop_text(card, "NOTE", "a:b=c");
    EXPECT_EQ(write_mem(card), "BEGIN:VCARD\r\nNOTE:a:b=c\r\nEND:VCARD\r\n\r\n");
    vobject_free(card);
    vobject_clear_names();
}

// A field of a base64 property that no parameter value can carry as it
// is refused; the same field of a property without base64 is written.
TEST(Writer, Base64FieldsThatNoParameterHolds) {
    for (const char *text :
         {"", " Doe", "-x", "Doe;Smith", "a:b", "a=b", "Doe\nSmith", "Doe\tSmith", "work", "qp"}) {
        vobject *card = vobject_new("VCARD");
        vobject *n = vobject_add_prop(card, "N");
        vobject_add_prop_text(n, "G", text);
        vobject_set_raw(n, "ABC", 3);
        errno = 0;
        size_t length = 99;
        EXPECT_EQ(vobject_write_mem(nullptr, &length, card), nullptr) << text;
        EXPECT_EQ(errno, EINVAL) << text;
        vobject_free(card);

        card = vobject_new("VCARD");
        vobject_add_prop_text(vobject_add_prop(card, "N"), "G", text);
        std::string written = write_mem(card);
        vobject *back = vobject_parse_buffer(written.data(), written.size());
        ASSERT_NE(back, nullptr) << written;
        EXPECT_EQ(wide_text(vobject_find_prop(vobject_find_prop(back, "N"), "G")), text) << written;
        vobject_list_free(back);
        vobject_free(card);
        vobject_clear_names();
    }
}

TEST(Writer, CallersBufferAndOwnBuffer) {
    vobject *cal = todo_calendar("1", nullptr, nullptr);
    std::string text = write_mem(cal);
    // A buffer of L bytes takes L - 2 bytes of text and the NUL.
    std::vector<char> buf(text.size() + 2, 'x');
    size_t length = buf.size();
    // The length goes in as the buffer's capacity and comes out as the length of the text without
    // its NUL. On success the result is the caller's own pointer.
    char *r = vobject_write_mem(buf.data(), &length, cal);
    EXPECT_EQ(r, buf.data());
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(std::string(r), text);

    // One byte less than the smallest buffer that works: for a text of N bytes, N + 2 succeeds and
    // N + 1 fails.
    std::vector<char> small(text.size() + 1, 'x');
    length = small.size();
    EXPECT_EQ(vobject_write_mem(small.data(), &length, cal), nullptr);
    // On failure the length tells how many bytes were stored, one less than the capacity, and not
    // how many are needed. It equals the text size here only because the buffer is one byte larger
    // than the text.
    EXPECT_EQ(length, text.size());
    // 9 bytes are stored before the 10-byte buffer is full.
    length = 10;
    EXPECT_EQ(vobject_write_mem(small.data(), &length, cal), nullptr);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(std::string(small.data(), 9), text.substr(0, 9));

    // The writer's own buffer without a length to report.
    char *own = vobject_write_mem(nullptr, nullptr, cal);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(own), text);
    free(own);

    vobject *list = nullptr;
    // From here cal belongs to the list and is freed with it. The list form writes its objects one
    // after the other, so the expected text is simply both blocks joined.
    vobject_list_append(&list, cal);
    vobject_list_append(&list, vobject_new("VCARD"));
    EXPECT_EQ(write_list_mem(list), text + "BEGIN:VCARD\r\nEND:VCARD\r\n\r\n");
    vobject_list_free(list);
    vobject_clear_names();
}

TEST_F(WriterFiles, Files) {
    std::string one = dir + "/one.vcs";
    std::string all = dir + "/all.vcs";
    vobject *list = nullptr;
    vobject_list_append(&list, todo_calendar("1", "a", nullptr));
    vobject_list_append(&list, vobject_new("VCARD"));
    // Given the head of a list, the single-object form writes the first object only; the list form
    // below writes both.
    vobject_write_file(one.c_str(), list);
    vobject_list_write_file(all.c_str(), list);
    // The directory is missing, so nothing can be written, and the call must simply return.
    vobject_write_file((dir + "/no/such").c_str(), list);

    vobject *back = vobject_parse_file(all.c_str());
    // Trees are compared through their dumps, which show names, nesting, order and values. The
    // built tree holds plain texts, and both must print alike.
    EXPECT_EQ(dump(back), dump(list));
    vobject_list_free(back);
    back = vobject_parse_file(one.c_str());
    // The card's dump starts at VCARD, so cutting there leaves the dump of the calendar alone.
    EXPECT_EQ(dump(back), dump(list).substr(0, dump(list).find("VCARD\n")));
    vobject_list_free(back);
    vobject_list_free(list);
    vobject_clear_names();
}

// Parse, write, parse again: the same tree.
TEST(RoundTrip, ParseWriteParse) {
    const std::string big(5000, 'x');
    std::vector<std::string> inputs = {
        crlf({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT", "DTSTART:20020517T100000",
              "SUMMARY:Meet", "END:VEVENT", "BEGIN:VTODO", "DUE:20020517",
              "DESCRIPTION;QUOTED-PRINTABLE:milk; eggs=0Abread=3D", "PRIORITY:2", "END:VTODO",
              "END:VCALENDAR"}),
        crlf({"BEGIN:VCARD", "VERSION:2.1", "N:Doe;John;;Dr.;Jr.;X;Y", "FN:John Doe",
              "ADR;HOME:;;Main St. 1;Town;;12345;Land", "home.work.TEL;PREF;VOICE:+1 555",
              "ORG:Acme;Sales", "NOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=0Aline two",
              "PHOTO;ENCODING=BASE64;TYPE=GIF:", "    R0lGODdh", "", "X-LONG;QP:" + big,
              "EMAIL;INTERNET:a@b", "END:VCARD"}),
        "BEGIN:VCARD\nNOTE:folded\n line\nKEY;BASE64:AAEC/w==\n\nEND:VCARD\n"
        "BEGIN:VCARD\nEND:VCARD\n",
        // Values beyond the last field, with and without fields before them,
        // and values of blanks only, alone, in a field and among others.
        crlf({"BEGIN:VCARD", "N:;;;;;extra", "ADR:;;;;;;;x1;x2", "ORG:Acme;;;;;x",
              "NOTE:  ", "FN:a; ;b;", "TEL: ;1", "N: ;x", "ADR:;;;;;;; ;a", "END:VCARD"}),
        // An empty value, alone and with parameters.
        crlf({"BEGIN:VCARD", "NOTE:", "X-EMPTY;TYPE=A:", "FN:x", "END:VCARD"}),
        // Fields given as parameters of base64 properties, with and
        // without data.
        crlf({"BEGIN:VCARD", "N;G=abc;ENCODING=BASE64:QUJD", "",
              "ADR;HOME;STREET=Main St 1;EXT ADD=2;BASE64:QUJD", "",
              "ORG;OUN=Sales;ORGNAME=Acme;ENCODING=BASE64:", "    QUI=", "",
              "N;F=Doe;ENCODING=BASE64:", "N;G=BASE64:QUJD", "", "FN:x", "END:VCARD"}),
    };
    for (const auto &in : inputs) {
        vobject *first = vobject_parse_buffer(in.data(), in.size());
        ASSERT_NE(first, nullptr) << in;
        std::string text = write_list_mem(first);
        vobject *second = vobject_parse_buffer(text.data(), text.size());
        ASSERT_NE(second, nullptr) << text;
        EXPECT_EQ(dump(second), dump(first)) << text;
        // Writing is stable from then on.
        EXPECT_EQ(write_list_mem(second), text);
        vobject_list_free(first);
        vobject_list_free(second);
        vobject_clear_names();
    }
}

TEST(RoundTrip, BuiltTreeValuesComeBack) {
    std::string bytes;
    // Stepping by 7 reaches every byte value, since 7 and 256 share no factor and 1000 steps
    // exceed one full cycle. The data thus contains NUL bytes and high bytes, so it needs an
    // explicit size and memcmp.
    for (int i = 0; i < 1000; i++) bytes += (char)(i * 7);
    vobject *card = vobject_new("VCARD");
    // One text combines a separator, a line feed, a high byte and an equals sign; the line feed
    // alone is enough to make the writer encode the whole value.
    vobject_add_prop_text(card, "NOTE", "milk; eggs\nand \xe9 = fine");
    vobject_add_prop_text(card, "X-PATH", "C:\\dir\\\\x\\");
    vobject *n = vobject_add_prop(card, "N");
    // No parameter asks for encoding here, so the line feed has to make the writer choose it for
    // the entire N line.
    vobject_add_prop_text(n, "F", "Doe\nSmith");
    vobject *photo = vobject_add_prop(card, "PHOTO");
    vobject_add_prop(photo, "BASE64");
    vobject_set_raw(photo, bytes.data(), bytes.size());
    std::string text = write_mem(card);
    vobject *back = vobject_parse_buffer(text.data(), text.size());
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(wide_text(vobject_find_prop(back, "NOTE")), "milk; eggs\nand \xe9 = fine");
    EXPECT_EQ(wide_text(vobject_find_prop(back, "X-PATH")), "C:\\dir\\\\x\\");
    EXPECT_EQ(wide_text(vobject_find_prop(vobject_find_prop(back, "N"), "F")), "Doe\nSmith");
    vobject *p = vobject_find_prop(back, "PHOTO");
    // The kind is asserted first because the raw getter gives NULL for other kinds, and the memcmp
    // below would then read through it.
    ASSERT_EQ(vobject_kind(p), VALUE_RAW);
    EXPECT_EQ(vobject_ulong(vobject_find_prop(p, "DATASIZE")), bytes.size());
    EXPECT_EQ(memcmp(vobject_raw(p), bytes.data(), bytes.size()), 0);
    vobject_free(card);
    vobject_list_free(back);
    vobject_clear_names();
}
