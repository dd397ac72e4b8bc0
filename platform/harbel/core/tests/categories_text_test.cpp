// categories_text_test.cpp - the categories text: parsing, formatting back, new entries.
#include "harbel/categories.h"

#include <gtest/gtest.h>

// Must stay outside the unnamed namespace: the == of std::vector finds it by argument-dependent
// lookup in the global namespace, where CategoryEntry lives.
static bool operator==(const CategoryEntry &a, const CategoryEntry &b) {
    return a.modified == b.modified && a.deleted == b.deleted && a.id == b.id && a.name == b.name;
}

namespace {

TEST(CategoriesText, ParseTable) {
    typedef std::vector<CategoryEntry> L;
    struct Case {
        const char *what;
        std::string text;
        // The initialisers follow member order, modified, deleted, id, so the text "4,1,0," is
        // wanted as {1, 0, 4, ""}.
        L want;
    } cases[] = {
        {"empty", "", {}},
        {"two", "1,0,0,Business\n2,1,1,Personal\n", {{0, 0, 1, "Business"}, {1, 1, 2, "Personal"}}},
        {"no final newline", "254,0,0,Last", {{0, 0, 254, "Last"}}},
        {"commas in name", "3,0,0,a,b,c\n", {{0, 0, 3, "a,b,c"}}},
        {"empty name", "4,1,0,\n", {{1, 0, 4, ""}}},
        {"escapes", "5,0,0,a\\\\b\\nc\\0d\\q\\\n", {{0, 0, 5, std::string("a\\b\nc\0d\\q\\", 10)}}},
        {"bad lines skipped", "x,0,0,a\n256,0,0,b\n1,0\n\n1,,0,c\n7,0,0,ok\n", {{0, 0, 7, "ok"}}},
    };
    for (const Case &c : cases) EXPECT_EQ(categories_parse(c.text), c.want) << c.what;
}

TEST(CategoriesText, FormatParsesBack) {
    std::vector<CategoryEntry> list = {
        {0, 0, 1, "Business"},
        {1, 1, 2, "Per\nsonal"},
        {1, 0, 254, std::string("odd \\n \0 \r \x1f \xff", 14)},
        {0, 0, 9, ""},
    };
    std::string text = categories_format(list);
    EXPECT_EQ(text.find('\0'), std::string::npos); // the record ends at a NUL
    EXPECT_EQ(categories_parse(text), list);
    EXPECT_EQ(categories_format({}), "");
}

TEST(CategoriesText, NewEntryIsLiveAndModified) {
    // Starts with each field different from its initial value, so a field left alone shows up.
    CategoryEntry e = {0, 1, 77, "old"};
    category_entry_init(e);
    EXPECT_EQ(e.deleted, 0);
    EXPECT_EQ(e.modified, 1);
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.name, "");
}

} // namespace
