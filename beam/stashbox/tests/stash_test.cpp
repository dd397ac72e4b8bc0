// stash_test.cpp - stashbox's texts and copy, without a display.
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "stash.h"
#include "test_support.h"

namespace {

using S = std::string;

// A file that can't be opened reads as "", the same as an empty one.
S slurp(const S &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void spit(const S &path, const S &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The "$HOME%s@b" row shows that variables, format marks and "@" pass through untouched; only the
// leading "~/" is expanded.
TEST(StashTexts, NamePromptProposal) {
    setenv("HOME", "/home/ann", 1);
    const struct {
        const char *path, *name, *prompt, *proposal;
    } rows[] = {
        {"/tmp/todo.vcs", "todo.vcs", "Save the OBEX file \"todo.vcs\" as", "/home/ann/todo.vcs"},
        {"card.vcf", "card.vcf", "Save the OBEX file \"card.vcf\" as", "/home/ann/card.vcf"},
        {"/tmp/$HOME%s@b", "$HOME%s@b", "Save the OBEX file \"$HOME%s@b\" as",
         "/home/ann/$HOME%s@b"},
        {"/tmp/", "", "Save the OBEX file \"\" as", "/home/ann/"},
    };
    for (const auto &r : rows) {
        S name = stash_base_name(r.path);
        EXPECT_EQ(name, r.name);
        EXPECT_EQ(stash_prompt(name), r.prompt);
        EXPECT_EQ(stash_proposal(name), r.proposal);
    }
    S longname(300, 'x');
    // The proposal is cut while it still starts with "~/", so 253 bytes leave 251 of the name, and
    // the home folder is added after that.
    EXPECT_EQ(stash_prompt(longname).size(), 253u);
    EXPECT_EQ(stash_proposal(longname), "/home/ann/" + S(251, 'x'));
}

class StashCopy : public TempDirTest {};

TEST_F(StashCopy, SizesAroundTheBlock) {
    // The sizes cover an empty file, one byte either side of the 1024-byte block, exact multiples
    // of it, and a longer file with a partial last block.
    for (size_t n : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
        SCOPED_TRACE(n);
        S data;
        // The pattern contains zero bytes and bytes above 127, so a copy that treated the data as
        // text would fail.
        for (size_t i = 0; i < n; i++) data += (char)(i * 7);
        spit(dir + "/in", data);
        S why;
        ASSERT_EQ(stash_copy((dir + "/in").c_str(), (dir + "/out").c_str(), &why), 0) << why;
        EXPECT_EQ(slurp(dir + "/out"), data);
        EXPECT_EQ(slurp(dir + "/in"), data);
    }
}

// Reaches the source by its own path, a symbolic link, a hard link and a differently spelled path.
// Comparing path strings would miss the last three, and none may empty the file.
TEST_F(StashCopy, OntoItselfKeepsTheFile) {
    spit(dir + "/in", "keep me");
    ASSERT_EQ(symlink((dir + "/in").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(link((dir + "/in").c_str(), (dir + "/hard").c_str()), 0);
    for (const char *dest : {"/in", "/link", "/hard", "/./in"}) {
        SCOPED_TRACE(dest);
        ASSERT_EQ(stash_copy((dir + "/in").c_str(), (dir + dest).c_str(), nullptr), 0);
        EXPECT_EQ(slurp(dir + "/in"), "keep me");
    }
}

TEST_F(StashCopy, ReplacesAndFollowsLinks) {
    spit(dir + "/in", "new");
    spit(dir + "/old", "old text");
    // Mode 0600 is set so that a replaced file which got the mode of a new one can be told apart.
    chmod((dir + "/old").c_str(), 0600);
    ASSERT_EQ(symlink("old", (dir + "/to-old").c_str()), 0);
    ASSERT_EQ(stash_copy((dir + "/in").c_str(), (dir + "/to-old").c_str(), nullptr), 0);
    EXPECT_EQ(slurp(dir + "/old"), "new");
    struct stat st;
    // lstat() looks at the link itself, which must still be a link after its target was replaced.
    ASSERT_EQ(lstat((dir + "/to-old").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir + "/old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Covers a source that is missing and a destination whose folder doesn't exist. The first must not
// leave an output file behind.
TEST_F(StashCopy, FailuresSayWhy) {
    spit(dir + "/in", "x");
    S why;
    EXPECT_EQ(stash_copy((dir + "/missing").c_str(), (dir + "/out").c_str(), &why), -1);
    EXPECT_EQ(why, "open " + dir + "/missing: No such file or directory");
    EXPECT_EQ(access((dir + "/out").c_str(), F_OK), -1);
    EXPECT_EQ(stash_copy((dir + "/in").c_str(), (dir + "/no/dir/out").c_str(), &why), -1);
    // Only the start is compared here, so the reason after the colon is left open.
    EXPECT_EQ(why.find("create " + dir + "/no/dir/out: "), 0u) << why;
}

} // namespace
