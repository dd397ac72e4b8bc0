// lexer_test.cpp - token streams of the lexer, driven directly with its modes.
#include <gtest/gtest.h>

#include <cstring>

#include "helpers.h"

extern "C" {
#include "calcard_private.h"
#include "parser.h"
}

using namespace calcard_test;

namespace {

// Tokens as text: names of punctuation, ID(x) and STRING(x) with values.
std::string tokens(const std::string &input, std::vector<int> modes = {}, FILE *stream = nullptr,
                   int max = 40) {
    // A stream takes the place of the buffer: when one is given, input is not read, so the stream
    // test passes an empty string.
    if (stream)
        lex_init(nullptr, 0, stream);
    else
        lex_init(input.data(), input.size(), nullptr);
    // Line counting starts from 1 by hand here, as in the tests that drive the lexer themselves.
    lex_line = 1;
    // Pushed in list order, so the last mode named is the top one: {MODE_VCARD, MODE_VALUES} reads
    // values inside a card. No modes at all means name mode.
    for (int m : modes) lex_push_mode(m);
    std::string out;
    // The bound turns a lexer that never reports the end of input into a failed comparison instead
    // of a hang.
    for (int i = 0; i < max; i++) {
        int t = lex_next_token();
        // The value is fetched for punctuation too, where it may be null, then copied and released
        // before the next token is read.
        char *v = lex_token_value();
        std::string value = v ? v : "";
        lex_release(v);
        if (!out.empty()) out += ' ';
        switch (t) {
        case 0: out += "EOF"; break;
        case EQ: out += "EQ"; break;
        case COLON: out += "COLON"; break;
        case SEMICOLON: out += "SEMI"; break;
        case LINESEP: out += "LINESEP"; break;
        case BEGIN_VCARD: out += "BEGIN_VCARD"; break;
        case END_VCARD: out += "END_VCARD"; break;
        case BEGIN_VCAL: out += "BEGIN_VCAL"; break;
        case END_VCAL: out += "END_VCAL"; break;
        case BEGIN_VEVENT: out += "BEGIN_VEVENT"; break;
        case END_VEVENT: out += "END_VEVENT"; break;
        case BEGIN_VTODO: out += "BEGIN_VTODO"; break;
        case END_VTODO: out += "END_VTODO"; break;
        case ID: out += "ID(" + value + ")"; break;
        // A STRING without a value prints differently from one with an empty value, "STRING()",
        // because the parser's trees keep the two apart.
        case STRING: out += v ? "STRING(" + value + ")" : "STRING"; break;
        default: out += "?" + std::to_string(t); break;
        }
        // EOF is appended before the loop stops, so an expected stream ends in EOF unless max cut
        // it short.
        if (t == 0) break;
    }
    lex_free();
    return out;
}

const std::vector<int> values = {MODE_VCARD, MODE_VALUES};
// The encoding lies below MODE_VALUES because lex_within_mode looks just at the entries under the
// top; pushed last, it would not be found.
const std::vector<int> qp = {MODE_VCARD, MODE_QUOTED_PRINTABLE, MODE_VALUES};

} // namespace

TEST(Lexer, TokenCodes) {
    // The grammar fixes the token numbers instead of leaving them to bison,
    // so a change of the grammar never renumbers what the lexer returns;
    // 0 is the end of the input.
    EXPECT_EQ(EQ, 257);
    EXPECT_EQ(COLON, 258);
    EXPECT_EQ(SEMICOLON, 260);
    EXPECT_EQ(LINESEP, 263);
    EXPECT_EQ(BEGIN_VCARD, 265);
    // The numbers 265 to 272 leave room for exactly the eight block tokens, a BEGIN and an END for
    // each of four blocks.
    EXPECT_EQ(END_VTODO, 272);
    EXPECT_EQ(ID, 273);
    EXPECT_EQ(STRING, 274);
}

// With no mode pushed, line ends and tabs between tokens vanish, while a blank stays part of its
// word: "TEL :1" gives ID(TEL ) but "TEL\t;" gives ID(TEL). A first byte that can start no token,
// as in "-FOO:1", reads as the end of input, and the rest is not looked at.
TEST(Lexer, NameMode) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"begin:vcard", "BEGIN_VCARD EOF"},
        {"BeGiN\t: \tVCard\n", "BEGIN_VCARD EOF"},
        {"END:VCALENDAR END:vevent end:VTODO", "END_VCAL END_VEVENT END_VTODO EOF"},
        {"BEGIN:VEVENT;", "BEGIN_VEVENT SEMI EOF"},
        // A blank before the colon belongs to the word.
        {"BEGIN :VCARD", "ID(BEGIN ) COLON ID(VCARD) EOF"},
        // Not one of the four blocks: the colon is given back.
        {"BEGIN:VJOURNAL", "ID(BEGIN) COLON ID(VJOURNAL) EOF"},
        {"BEGIN X", "ID(BEGIN X) EOF"},
        {"-FOO:1", "EOF"},
        {".x", "EOF"},
        {"TEL :1", "ID(TEL ) COLON ID(1) EOF"},
        {"TEL\t;HOME=x", "ID(TEL) SEMI ID(HOME) EQ ID(x) EOF"},
        {"EXT ADD:", "ID(EXT ADD) COLON EOF"},
        {"a.b.c;", "ID(a.b.c) SEMI EOF"},
    };
    for (auto &c : cases) EXPECT_EQ(tokens(c.in), c.out) << c.in;
}

TEST(Lexer, BlockNameLength) {
    // The limit for a word after BEGIN: that names no known block. With 31 characters the colon
    // and the word are given back as separate tokens; with 32 the lexer reports the end of input
    // instead.
    std::string w31(31, 'x'), w32(32, 'x');
    EXPECT_EQ(tokens("BEGIN:" + w31 + "\n"), "ID(BEGIN) COLON ID(" + w31 + ") EOF");
    EXPECT_EQ(tokens("BEGIN:" + w32 + "\n"), "EOF");
}

TEST(Lexer, ValueModeIsEnteredAfterTheColon) {
    // What the parser sees for BEGIN:VJOURNAL once it has taken the colon.
    lex_init("BEGIN:VJOURNAL\n", 15, nullptr);
    EXPECT_EQ(lex_next_token(), ID);
    // The caller owns the text of a token, so it is released even where the test does not look at
    // it.
    lex_release(lex_token_value());
    EXPECT_EQ(lex_next_token(), COLON);
    // The push comes between two tokens, so it works only if the lexer has read no further than
    // the colon. Had it already scanned VJOURNAL as a name, the next token would be an ID.
    lex_push_mode(MODE_VALUES);
    EXPECT_EQ(lex_next_token(), STRING);
    char *v = lex_token_value();
    EXPECT_STREQ(v, "VJOURNAL");
    lex_release(v);
    EXPECT_EQ(lex_next_token(), LINESEP);
    lex_free();
}

TEST(Lexer, LineEnds) {
    struct {
        const char *in;
        int lines;
    } cases[] = {
        {"a\r\nb", 2},     {"a\n\rb", 2},     {"a\rb", 2},   {"a\nb", 2},
        {"a\n\r\n\rb", 3}, {"a\r\n\r\nb", 3}, {"a\r\rb", 3}, {"a\n\nb", 3},
    };
    // Name mode swallows the line ends, so the line count is the one trace they leave. A pair in
    // either order counts once: "a\n\r\n\rb" holds two pairs and ends at 1 + 2 = 3, and "a\r\rb"
    // reaches 3 as well, with two single CRs.
    for (auto &c : cases) {
        std::string in = c.in;
        lex_init(in.data(), in.size(), nullptr);
        lex_line = 1;
        EXPECT_EQ(lex_next_token(), ID);
        lex_release(lex_token_value());
        EXPECT_EQ(lex_next_token(), ID);
        lex_release(lex_token_value());
        EXPECT_EQ(lex_line, c.lines) << c.in;
        lex_free();
    }
    // In value mode every form is one line end; runs of them are one
    // separator.
    EXPECT_EQ(tokens("x\r\n", values), "STRING(x) LINESEP EOF");
    EXPECT_EQ(tokens("x\r", values), "STRING(x) LINESEP EOF");
    // LF CR, LF CR and CR LF: three line ends, one LINESEP.
    EXPECT_EQ(tokens("x\n\r\n\r\r\n", values), "STRING(x) LINESEP EOF");
}

TEST(Lexer, PlainValues) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"  a b ;c\n", "STRING(a b ) SEMI STRING(c) LINESEP EOF"},
        {"a\r\n\tb\n", "STRING(a b) LINESEP EOF"},
        {"a\r\n   b\n", "STRING(a   b) LINESEP EOF"},
        {"a;\r\n  b\n", "STRING(a) SEMI STRING(b) LINESEP EOF"},
        {"a\\\nb\n", "STRING(a\n b) LINESEP EOF"},
        {"a\\\\b\n", "STRING(a\\b) LINESEP EOF"},
        {"a\\;b\n", "STRING(a\\;b) LINESEP EOF"},
        {"a\\nb\n", "STRING(a\\nb) LINESEP EOF"},
        {"   \n", "STRING() LINESEP EOF"},
        {";\n", "SEMI LINESEP EOF"},
        {"\xff\x80;\n", "STRING(\xff\x80) SEMI LINESEP EOF"},
        // Cut off by the end of the input: no value.
        {"abc", "EOF"},
    };
    // Leading blanks go, trailing ones stay. A fold keeps its blanks (a tab becomes one), except
    // after a semicolon, where they count as leading. A backslash before a line end yields a
    // newline and a blank, and "\;" keeps both characters for later code to resolve.
    for (auto &c : cases) EXPECT_EQ(tokens(c.in, values), c.out) << c.in;
}

// Byte 0xff held in a signed char is -1, which is also the usual EOF, so a careless reader would
// stop at the first byte.
TEST(Lexer, StreamInputKeepsHighBytes) {
    FILE *f = tmpfile();
    // The literal is split because a hex escape takes in following hex digits, and 'a' is one.
    fputs("\xff"
          "a\xfe\n",
          f);
    // C requires a reposition between writing to a stream and reading from it.
    rewind(f);
    EXPECT_EQ(tokens("", values, f), "STRING(\xff"
                                     "a\xfe) LINESEP EOF");
    fclose(f);
}

TEST(Lexer, QuotedPrintable) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"=41=42\n", "STRING(AB) LINESEP EOF"},
        // Lower-case digits are no escape.
        {"=3d=e9=3D\n", "STRING(=3d=e9=) LINESEP EOF"},
        {"a=\r\nb\n", "STRING(ab) LINESEP EOF"},
        {"a=0A=0Db;c\n", "STRING(a\n\rb) SEMI STRING(c) LINESEP EOF"},
        {"=3B\n", "STRING(;) LINESEP EOF"},
        {"a=", "STRING(a) EOF"},
        {"a b\t\n", "STRING(a b\t) LINESEP EOF"},
        {"\xe9\n", "STRING(\xe9) LINESEP EOF"},
        // An '=' that starts no escape stays as written.
        {"1=x2\n", "STRING(1=x2) LINESEP EOF"},
        {"a = b\n", "STRING(a = b) LINESEP EOF"},
        {"x=;y\n", "STRING(x=) SEMI STRING(y) LINESEP EOF"},
        {"=4\n", "STRING(=4) LINESEP EOF"},
        {"", "EOF"},
    };
    for (auto &c : cases) EXPECT_EQ(tokens(c.in, qp), c.out) << c.in;
}

TEST(Lexer, SoftBreaksAreCounted) {
    std::string in = "a=\nb=\nc\nX";
    lex_init(in.data(), in.size(), nullptr);
    lex_line = 1;
    lex_push_mode(MODE_QUOTED_PRINTABLE);
    lex_push_mode(MODE_VALUES);
    EXPECT_EQ(lex_next_token(), STRING);
    lex_release(lex_token_value());
    EXPECT_EQ(lex_next_token(), LINESEP);
    // Two soft breaks and one real line end: 1 + 3 = 4. The soft breaks leave no token, but later
    // error messages need them counted.
    EXPECT_EQ(lex_line, 4);
    lex_free();
}

TEST(Lexer, ModeStack) {
    messages().clear();
    vobject_set_error_handler(collect_message);
    lex_init("", 0, nullptr);
    lex_line = 3;
    // Nine entries fit; the tenth push below is refused with a message and leaves the top as it
    // was.
    for (int i = 0; i < 9; i++) lex_push_mode(MODE_VCARD);
    EXPECT_TRUE(messages().empty());
    lex_push_mode(MODE_VALUES);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "lexical context stack overflow at line 3");
    EXPECT_EQ(lex_top_mode(), MODE_VCARD);
    lex_pop_mode(1);
    // One call with 1 clears all nine entries at once. The call with 0 that follows finds nothing
    // left to pop and must not take the depth below zero.
    EXPECT_EQ(lex_top_mode(), MODE_BASE);
    lex_pop_mode(0);
    EXPECT_EQ(lex_mode_depth(), 0);

    // Only the entries below the top count.
    lex_push_mode(MODE_BASE64);
    EXPECT_FALSE(lex_within_mode(MODE_BASE64));
    lex_push_mode(MODE_VALUES);
    EXPECT_TRUE(lex_within_mode(MODE_BASE64));
    EXPECT_FALSE(lex_within_mode(MODE_VALUES));
    // One call removes both the value mode and the encoding under it, so the next property starts
    // plain.
    lex_pop_value_modes();
    EXPECT_EQ(lex_mode_depth(), 0);
    lex_free();
    vobject_set_error_handler(nullptr);
}
