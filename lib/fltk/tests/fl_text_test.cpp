// fl_text_test.cpp - the text helpers of orglib_fl that need no display: menu labels both
// ways, 8-bit text as UTF-8, literal browser lines.
#include <gtest/gtest.h>

#include <orglib/fl_text.h>

namespace {

TEST(FlText, MenuLabelEscape) {
    // for Fl_Menu_::add(): one entry shown as it is
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Beam Category", "Beam Category"},
        {"A/B", "A\\/B"},
        {"_x", "\\_x"},
        {"R&D", "R&&D"},
        {"a\\b", "a\\\\b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(menu_label_escape(c.in), c.out) << c.in;
        EXPECT_EQ(menu_label_unescape(menu_label_escape(c.in)), c.in) << c.in;
    }
}

TEST(FlText, ItemLabelEscape) {
    // for an Fl_Menu_Item filled in directly: only '&' means something
    const struct {
        const char *in, *out;
    } cases[] = {
        {"xterm", "xterm"},          {"R&D", "R&&D"},  {"&&", "&&&&"},
        {"a/b_c", "a/b_c"},          {"a\\b", "a\\b"}, {"@-> x", "@-> x"},
        {"trailing&", "trailing&&"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(item_label_escape(c.in), c.out) << c.in;
        EXPECT_EQ(item_label_unescape(item_label_escape(c.in)), c.in) << c.in;
    }
}

TEST(FlText, Latin1AndBrowserLines) {
    EXPECT_EQ(latin1_to_utf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(latin1_to_utf8("plain"), "plain");
    EXPECT_EQ(browser_line("@b bold?"), "@.@b bold?");
    EXPECT_EQ(browser_line("\xff"), "@.\xc3\xbf");
}

TEST(FlText, Utf8ToLatin1) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"caf\xc3\xa9", "caf\xe9"},
        {"plain", "plain"},
        {"\xc3\xbf\xc2\xa0", "\xff\xa0"},
        {"euro \xe2\x82\xac, smile \xf0\x9f\x98\x80", "euro ?, smile ?"},
        {"latin-1 already: caf\xe9", "latin-1 already: caf\xe9"}, // not UTF-8: kept
        {"cut \xc3", "cut \xc3"},
        {"\xc3(", "\xc3("},
    };
    for (const auto &c : cases) EXPECT_EQ(utf8_to_latin1(c.in), c.out) << c.in;
    for (int b = 0; b < 256; b++) {
        std::string one(1, (char)b);
        EXPECT_EQ(utf8_to_latin1(latin1_to_utf8(one)), one) << b;
    }
}

} // namespace
