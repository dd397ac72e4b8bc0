// orglib_test.cpp - atomic replacement, messages, home paths and the shell runner.
#include <orglib/files.h>
#include <orglib/msg.h>
#include <orglib/paths.h>
#include <orglib/run.h>

#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class FilesTest : public TempDirTest {};

static std::string slurp(const std::string &p) {
    std::string s;
    EXPECT_EQ(read_file(p.c_str(), s), 0) << p;
    return s;
}

static int count_entries(const std::string &dir) {
    int n = 0;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))) n++;
    closedir(d);
    return n;
}

TEST_F(FilesTest, ReplaceWritesAndKeepsOrSetsMode) {
    std::string p = dir + "/settings";
    ASSERT_EQ(replace_file(p.c_str(), "one\n", 4, 0644, 0), 0);
    EXPECT_EQ(slurp(p), "one\n");
    chmod(p.c_str(), 0600);
    ASSERT_EQ(replace_file(p.c_str(), "two\n", 4, 0644, REPLACE_KEEP_MODE), 0);
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(replace_file(p.c_str(), "three\n", 6, 0644, 0), 0);
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~(mode_t)umask(022));
    EXPECT_EQ(count_entries(dir), 1); // no temporary file left
}

TEST_F(FilesTest, LinkFollowedOrReplaced) {
    std::string target = dir + "/real", link = dir + "/link";
    ASSERT_EQ(replace_file(target.c_str(), "old", 3, 0644, 0), 0);
    ASSERT_EQ(symlink("real", link.c_str()), 0);
    ASSERT_EQ(replace_file(link.c_str(), "new", 3, 0644, REPLACE_FOLLOW_LINK), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(target), "new");
    ASSERT_EQ(replace_file(link.c_str(), "own", 3, 0644, 0), 0);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(target), "new");
}

TEST_F(FilesTest, LongNameGetsShortTemporaryName) {
    std::string p = dir + "/" + std::string(250, 'g');
    ASSERT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), 0);
    EXPECT_EQ(slurp(p), "x");
}

TEST_F(FilesTest, StaleTemporaryOfDeadWriterRemoved) {
    // A child begins a replacement and dies without finishing it.
    std::string p = dir + "/game.sgf";
    pid_t pid = fork();
    if (pid == 0) {
        ReplaceFile rf;
        _exit(replace_begin(&rf, p.c_str(), 0644, 0) == 0 ? 0 : 1);
    }
    int st;
    waitpid(pid, &st, 0);
    ASSERT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(count_entries(dir), 1);
    ASSERT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), 0);
    EXPECT_EQ(count_entries(dir), 1); // only the file itself
}

TEST_F(FilesTest, FailureLeavesTargetAndReportsErrno) {
    std::string p = dir + "/missing/file";
    EXPECT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_all(fd, "abc", 3), -1);
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

TEST(Msg, Formats) {
    Capture c;
    FILE *old = msg_stream(c.f);
    msg_name("prog");
    msg_error("plain %d", 1);
    msg_error("with newline\n");
    errno = ENOENT;
    msg_perror("open %s", "/x");
    EXPECT_EQ(errno, ENOENT);
    msg_errno(EACCES, "save");
    msg_plain("\nbare %s\n", "/y");
    errno = EPIPE;
    msg_plain_perror("pipe");
    EXPECT_EQ(errno, EPIPE);
    msg_name(nullptr);
    msg_error("no name");
    msg_stream(old == stderr ? nullptr : old);
    EXPECT_EQ(c.text(), "prog: plain 1\nprog: with newline\n"
                        "prog: open /x: No such file or directory\n"
                        "prog: save: Permission denied\n\nbare /y\npipe: Broken pipe\nno name\n");
}

TEST(Msg, LongTextWhole) {
    Capture c;
    FILE *old = msg_stream(c.f);
    msg_name("prog");
    std::string long_text(5000, 'x');
    msg_error("<%s>", long_text.c_str());
    msg_name(nullptr);
    msg_stream(old == stderr ? nullptr : old);
    EXPECT_EQ(c.text(), "prog: <" + long_text + ">\n");
}

TEST(Paths, Home) {
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(home_path(".to-do"), "/home/u/.to-do");
    struct {
        const char *in, *out;
    } rows[] = {{"~", "/home/u"},         {"~/a/b", "/home/u/a/b"}, {"~user/a", "~user/a"},
                {"/abs/~/x", "/abs/~/x"}, {"$HOME/x", "$HOME/x"},   {"rel", "rel"}};
    for (auto &r : rows) EXPECT_EQ(expand_tilde(r.in), r.out) << r.in;
    setenv("HOME", saved.c_str(), 1);
}

TEST(Run, LimitsStdinAndStatus) {
    RunLimits limits;
    limits.keep_out = 3;
    limits.keep_err = 5;
    limits.null_stdin = true;
    RunResult r;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_shell("echo abcdef; echo 0123456789 >&2; cat; exit 4", limits, &r), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // not passed on
    EXPECT_EQ(r.out, "abc");
    EXPECT_EQ(r.err, "01234");
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 4);
    // Standard error passed on whole, beyond what is kept.
    limits.pass_err = true;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_shell("echo 0123456789 >&2", limits, &r), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "0123456789\n");
    EXPECT_EQ(r.err, "01234");
    EXPECT_EQ(r.status, 0);
}

TEST(Run, NullStdinLeavesNoExtraDescriptor) {
    // the shell lists its own descriptors: /dev/null on standard input
    // adds none beside those it has without it
    RunLimits limits;
    limits.keep_out = 4096;
    RunResult plain, null;
    const char *list = "ls /proc/$$/fd";
    ASSERT_EQ(run_shell(list, limits, &plain), 0);
    limits.null_stdin = true;
    ASSERT_EQ(run_shell(list, limits, &null), 0);
    EXPECT_EQ(null.out, plain.out);
}

// Where SIGCHLD is ignored the status still comes back, and the disposition
// is ignored again afterwards.
TEST(Run, StatusWhenSigchldIgnored) {
    SigchldIgnored ignored;
    RunResult r;
    ASSERT_EQ(run_shell("exit 3", RunLimits(), &r), 0);
    EXPECT_EQ(ignored.restore(), SIG_IGN);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 3);
}
