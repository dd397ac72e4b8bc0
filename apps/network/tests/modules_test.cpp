// modules_test.cpp - the module list: which lines are records, and a change of one action
// that leaves every other byte of the file as it was.
#include "modules.h"

#include "test_support.h"

#include <orglib/files.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how module list lines are parsed and how one action is changed inside the file.
// read_module_list keeps the lines that parse, each with its line number, and set_module_action
// uses such a row to find the line it rewrites. The file tests work in a temporary folder, writing
// with put and comparing the whole content through got, so a change to any other line would show.
TEST(ModuleLine, Table) {
    // A record has exactly four fields, which may be empty: "::7:" gives two empty words, digit 7
    // and no heading, while three or five fields give -1. A non-zero last field, 1 or 5 here,
    // makes the line a heading.
    const struct {
        const char *text;
        int rc;
        const char *word, *name;
        long digit;
        bool heading;
    } cases[] = {
        {"x:Contacts:2:0", 0, "x", "Contacts", 2, false},
        {"x:Address Book:0:1", 0, "x", "Address Book", 0, true},
        {"w:Mail:3:5", 0, "w", "Mail", 3, true},
        {"::7:", 0, "", "", 7, false},
        {"a:b:c", -1, "", "", 0, false},
        {"a:b:0:0:extra", -1, "", "", 0, false},
        {"", -1, "", "", 0, false},
    };
    for (const auto &c : cases) {
        ModuleLine m;
        ASSERT_EQ(parse_module_line(c.text, m), c.rc) << c.text;
        if (c.rc) continue;
        EXPECT_EQ(m.word, c.word) << c.text;
        EXPECT_EQ(m.name, c.name) << c.text;
        EXPECT_EQ(m.digit, c.digit) << c.text;
        EXPECT_EQ(m.heading, c.heading) << c.text;
    }
    EXPECT_STREQ(module_action_text(2), "-->");
    EXPECT_STREQ(module_action_text(7), "");
    EXPECT_STREQ(module_action_item(3), "No action");
}

class ModuleFile : public TempDirTest {
  protected:
    std::string path() { return dir + "/.vlb_modules"; }
    void put(const std::string &text) { put_file(".vlb_modules", text, 0644); }
    std::string got() { return get_file(".vlb_modules"); }
};

const char *const LIST = "x:Address Book:0:1\n"
                         "a:b:c\n"
                         "x:Contacts:2:0\n"
                         "a:b:0:0:extra\n"
                         "y:To Do:1:7\n"
                         "z:Memo:0:0";

TEST_F(ModuleFile, RowsKeepTheirLines) {
    put(LIST);
    std::vector<ModuleLine> rows;
    ASSERT_EQ(read_module_list(path(), rows), 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Address Book");
    EXPECT_TRUE(rows[0].heading);
    EXPECT_EQ(rows[1].name, "Contacts");
    EXPECT_EQ(rows[1].line, 2u);
    EXPECT_EQ(rows[3].name, "Memo");
    EXPECT_EQ(rows[3].line, 5u);
}

TEST_F(ModuleFile, ChangeRewritesOneLine) {
    put(LIST);
    // This differs from the 0644 that put asks for, so the mode check at the end shows that the
    // rewrite keeps the file's own mode.
    chmod(path().c_str(), 0640);
    std::vector<ModuleLine> rows;
    ASSERT_EQ(read_module_list(path(), rows), 0);
    ASSERT_EQ(set_module_action(path(), rows[1], 3), 0);
    EXPECT_EQ(got(), "x:Address Book:0:1\na:b:c\nx:Contacts:3:0\na:b:0:0:extra\ny:To Do:1:7\n"
                     "z:Memo:0:0");
    // The last line had no line feed; the rewritten record always gets one.
    ASSERT_EQ(set_module_action(path(), rows[3], 1), 0);
    EXPECT_EQ(got(), "x:Address Book:0:1\na:b:c\nx:Contacts:3:0\na:b:0:0:extra\ny:To Do:1:7\n"
                     "z:Memo:1:0\n");
    struct stat st;
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No backup or temporary file is left beside it.
    EXPECT_NE(access((path() + ".bak").c_str(), F_OK), 0);
}

TEST_F(ModuleFile, FollowsALink) {
    std::string real = dir + "/modules.real";
    // 15 is the length of the record with its line feed. The result is read from this file, not
    // through the link, to show that the target itself was changed.
    ASSERT_EQ(replace_file(real.c_str(), "x:Contacts:2:0\n", 15, 0644, 0), 0);
    ASSERT_EQ(symlink(real.c_str(), path().c_str()), 0);
    std::vector<ModuleLine> rows;
    ASSERT_EQ(read_module_list(path(), rows), 0);
    ASSERT_EQ(set_module_action(path(), rows[0], 0), 0);
    std::string s;
    ASSERT_EQ(read_file(real.c_str(), s), 0);
    EXPECT_EQ(s, "x:Contacts:0:0\n");
}

TEST_F(ModuleFile, RefusesAChangedFile) {
    put(LIST);
    std::vector<ModuleLine> rows;
    ASSERT_EQ(read_module_list(path(), rows), 0);
    put("x:Mail:2:0\n");
    errno = 0;
    EXPECT_EQ(set_module_action(path(), rows[1], 3), -1);
    EXPECT_EQ(errno, ESTALE);
    EXPECT_EQ(got(), "x:Mail:2:0\n");
    EXPECT_EQ(set_module_action(path(), rows[0], 3), -1); // a heading
    unlink(path().c_str());
    EXPECT_EQ(set_module_action(path(), rows[1], 3), -1);
    EXPECT_EQ(errno, ENOENT);
    // rows still holds the four old records here, so finding it empty afterwards shows that a
    // failed read clears it.
    EXPECT_EQ(read_module_list(path(), rows), -1);
    EXPECT_TRUE(rows.empty());
}

} // namespace
