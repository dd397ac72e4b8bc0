// internals_test.cpp - the argument block, program names and the refusal of foreign /tmp files,
// checked on the library's own functions.
#include "test_support.h"
#include "soloexec_internal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

struct BlockCase {
    std::vector<std::string> words;
    long length; // -1: refused
    size_t words_counted, bytes_counted;
    long empty; // first empty word, -1: none
};

// Builds a null-terminated argv whose entries point into the strings of w, so w must outlive the
// result and stay unchanged. An empty string still gives a valid pointer to its NUL.
std::vector<char *> vec(std::vector<std::string> &w) {
    std::vector<char *> v;
    for (auto &s : w) v.push_back(&s[0]);
    v.push_back(nullptr);
    return v;
}

TEST(Block, LayoutAndLimits) {
    const std::string a4092(4092, 'a');
    std::vector<BlockCase> cases = {
        {{"/bin/x"}, 8, 1, 8, -1},
        {{"/bin/x", "a", "b"}, 12, 3, 12, -1},
        // An empty word would end the block where it stands: refused,
        // wherever it is.
        {{"p", ""}, -1, 2, 4, 1},
        {{"p", "--find", "out", ""}, -1, 4, 15, 3},
        {{"p", "", "x", ""}, -1, 4, 7, 1},
        // 4092 + NUL + "x" NUL + final NUL = 4096: fits exactly.
        {{a4092, "x"}, 4096, 2, 4096, -1},
        {{a4092, "xy"}, -1, 2, 4097, -1},
        {std::vector<std::string>(99, "w"), 199, 99, 199, -1},
        {std::vector<std::string>(100, "w"), -1, 100, 201, -1},
    };
    for (auto &c : cases) {
        char buf[SOLOEXEC_BLOCK_MAX];
        BlockNeeds needs = {0, 0, 0};
        auto v = vec(c.words);
        long len = build_block(v.data(), buf, &needs);
        SCOPED_TRACE(&c - &cases[0]);
        EXPECT_EQ(len, c.length);
        EXPECT_EQ(needs.words, c.words_counted);
        EXPECT_EQ(needs.bytes, c.bytes_counted);
        EXPECT_EQ(needs.empty, c.empty);
        if (len < 0) continue;
        std::string expect;
        for (auto &w : c.words) expect += w + '\0';
        expect += '\0';
        EXPECT_EQ(std::string(buf, (size_t)len), expect);
    }
}

TEST(Block, SplitEndsAtEmptyWordOrEndAndNeverPast99) {
    struct Case {
        std::string bytes;
        std::vector<std::string> words;
    };
    // 150 short words take only 490 bytes, so it is the word limit that ends the split, not the
    // block size.
    std::string many;
    std::vector<std::string> first99;
    for (int i = 0; i < 150; i++) {
        many += std::to_string(i) + '\0';
        if (i < 99) first99.push_back(std::to_string(i));
    }
    // The explicit lengths keep the embedded NULs, where a plain literal would end at the first
    // one. The cases cover an empty word in the middle, one at the start, and blocks lacking the
    // final NUL or even the last word's own.
    std::vector<Case> cases = {
        {std::string("/p\0a\0b\0\0", 8), {"/p", "a", "b"}},
        {std::string("/p\0x\0\0y\0\0", 9), {"/p", "x"}},
        {std::string("\0a\0\0", 4), {}},
        {std::string("/p\0tail-no-nul", 14), {"/p", "tail-no-nul"}},
        {std::string("/p\0a\0", 5), {"/p", "a"}},
        {many, first99},
        {std::string(SOLOEXEC_BLOCK_MAX, 'z'), {std::string(SOLOEXEC_BLOCK_MAX, 'z')}},
    };
    for (auto &c : cases) {
        std::vector<char> buf(c.bytes.begin(), c.bytes.end());
        buf.push_back('#'); // split_block must overwrite this with NUL
        char *argv[SOLOEXEC_WORDS_MAX + 1];
        int argc = split_block(buf.data(), c.bytes.size(), argv);
        // Must stop the test on a mismatch, because the loop below indexes c.words by argc.
        ASSERT_EQ(argc, (int)c.words.size());
        for (int i = 0; i < argc; i++) EXPECT_EQ(argv[i], c.words[i]);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

class Dir : public TempDirTest {
  protected:
    std::string touch(const std::string &name) {
        std::string p = dir + "/" + name;
        int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0755);
        close(fd);
        return p;
    }
    // The target is stored as plain text and need not exist, which lets tests use relative,
    // dangling and overlong targets.
    std::string link(const std::string &target, const std::string &name) {
        std::string p = dir + "/" + name;
        EXPECT_EQ(symlink(target.c_str(), p.c_str()), 0);
        return p;
    }
};

TEST_F(Dir, FileNamesFollowOneLinkLevel) {
    std::string prog = touch("todolist");
    std::string alias = link(prog, "todo");
    std::string relative = link("../bin/editor", "ed");
    std::string chain = link("todo", "chain"); // -> todo -> todolist
    std::string bare_target = link("wren", "bird");
    struct {
        std::string path, pid_file;
    } cases[] = {
        {prog, "/tmp/todolist.pid"},    {alias, "/tmp/todolist.pid"},
        {relative, "/tmp/editor.pid"},  {chain, "/tmp/todo.pid"},
        {bare_target, "/tmp/wren.pid"}, {"todolist", "/tmp/todolist.pid"},
    };
    for (auto &c : cases) {
        char out[SOLOEXEC_PATH_SIZE];
        CaptureStderr();
        EXPECT_EQ(soloexec_filename(out, sizeof out, c.path.c_str(), "pid"), 0);
        std::string err = GetCapturedStderr();
        EXPECT_EQ(out, c.pid_file) << c.path;
        // The bare name is looked up in the working directory, so whether a message appears
        // depends on where the test runs.
        if (c.path != "todolist") {
            EXPECT_EQ(err, "");
        }
    }
    char out[SOLOEXEC_PATH_SIZE];
    // Even with its directory missing, the path still supplies the name x after the message.
    std::string missing = dir + "/gone/x";
    CaptureStderr();
    soloexec_filename(out, sizeof out, missing.c_str(), "arg");
    EXPECT_EQ(GetCapturedStderr(),
              "soloexec: soloexec_filename lstat " + missing + ": No such file or directory\n");
    EXPECT_STREQ(out, "/tmp/x.arg");
}

// The 600-byte target is read whole, being under SOLOEXEC_LINK_MAX; the cut to 255 happens when
// the name is copied.
TEST_F(Dir, NameTooLongIsCut) {
    std::string target(600, 'n');
    std::string p = link(target, "long");
    char out[SOLOEXEC_PATH_SIZE];
    soloexec_filename(out, sizeof out, p.c_str(), "pid");
    EXPECT_EQ(out, "/tmp/" + std::string(255, 'n') + ".pid");
}

TEST_F(Dir, ReadlinkBasename) {
    std::string prog = touch("lark");
    std::string alias = link(prog, "alias");
    char out[255] = "untouched";

    EXPECT_EQ(readlink_basename(alias.c_str(), out, sizeof out), 0);
    EXPECT_STREQ(out, "lark");
    // -1 without a message means "not a link" here, and out is filled all the same.
    EXPECT_EQ(readlink_basename(prog.c_str(), out, sizeof out), -1);
    EXPECT_STREQ(out, "lark");

    std::string gone = dir + "/gone";
    CaptureStderr();
    EXPECT_EQ(readlink_basename(gone.c_str(), out, sizeof out), -1);
    EXPECT_EQ(GetCapturedStderr(), "soloexec: " + gone + " doesn't exist\n");

    // The buffer holds 255 bytes, so 254 characters and the NUL remain of 300.
    std::string target(300, 'q');
    std::string longlink = link(target, "q");
    EXPECT_EQ(readlink_basename(longlink.c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), std::string(254, 'q'));
}

TEST_F(Dir, OwnFileRefusesWhatIsNotOurs) {
    std::string ours = touch("ours");
    std::string victim = touch("victim");
    std::string lnk = link(victim, "lnk");
    std::string dangling = link(dir + "/nothing", "dangling");
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string sub = dir + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string foreign = touch("foreign");
    struct passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Giving a file away needs privilege, so this test has to run as root. Root can open the
    // foreign file anyway, which leaves the owner check after the open to refuse it.
    ASSERT_EQ(chown(foreign.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    // An absent file fails without counting as refused. The fifo takes two routes: reading opens
    // at once and fails the regular-file check, while writing without a reader fails with ENXIO.
    struct {
        std::string path;
        int flags;
        bool opens, refused;
    } cases[] = {
        {ours, O_RDONLY, true, false},
        {ours, O_WRONLY | O_CREAT, true, false},
        {dir + "/new", O_WRONLY | O_CREAT, true, false},
        {dir + "/absent", O_RDONLY, false, false},
        {lnk, O_RDONLY, false, true},
        {lnk, O_WRONLY | O_CREAT, false, true},
        {dangling, O_WRONLY | O_CREAT, false, true},
        {fifo, O_RDONLY, false, true},
        {fifo, O_WRONLY | O_CREAT, false, true},
        {sub, O_RDONLY, false, true},
        {foreign, O_RDONLY, false, true},
        {foreign, O_WRONLY | O_CREAT, false, true},
    };
    for (auto &c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // test.
        bool refused = !c.refused;
        int fd = open_own_file(c.path.c_str(), c.flags, &refused);
        EXPECT_EQ(fd >= 0, c.opens) << c.path;
        EXPECT_EQ(refused, c.refused) << c.path;
        if (fd >= 0) {
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
            close(fd);
        }
    }
    // Nothing was created through the dangling link.
    EXPECT_NE(access((dir + "/nothing").c_str(), F_OK), 0);
    struct stat st;
    ASSERT_EQ(stat((dir + "/new").c_str(), &st), 0);
    // umask() can only be read by setting it, hence the second call to put it back.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Writing "42\n" over "123456\n" first gives "42\n456\n"; the cut to 3 bytes removes the rest. The
// second call also shows that writing starts at offset 0 and not where the first ended.
TEST_F(Dir, ReplaceContentNeverLeavesOldBytes) {
    std::string p = touch("pid");
    int fd = open(p.c_str(), O_RDWR);
    ASSERT_EQ(replace_content(fd, "123456\n", 7), 0);
    ASSERT_EQ(replace_content(fd, "42\n", 3), 0);
    char buf[16];
    ssize_t n = pread(fd, buf, sizeof buf, 0);
    close(fd);
    EXPECT_EQ(std::string(buf, (size_t)n), "42\n");
}

} // namespace
