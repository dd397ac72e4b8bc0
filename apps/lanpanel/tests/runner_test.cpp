// The command runner with real shells and children.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runner.h"

TEST(Runner, KeepsFirst511Bytes) {
    char out[LAN_CAPTURE];
    size_t n = run_captured("head -c 600 /dev/zero | tr '\\0' x", out, sizeof out);
    EXPECT_EQ(n, 511u);
    EXPECT_EQ(strlen(out), 511u);
    EXPECT_EQ(std::string(out), std::string(511, 'x'));
}

// Far more than a pipe holds: the child must not block on a full pipe.
TEST(Runner, LongOutputReadToTheEnd) {
    char out[LAN_CAPTURE];
    size_t n = run_captured("printf 'first\\n'; head -c 4000000 /dev/zero; echo done >&2", out,
                            sizeof out);
    EXPECT_EQ(n, 511u);
    EXPECT_EQ(std::string(out, 6), "first\n");
}

TEST(Runner, ShortOutputAndNoOutput) {
    char out[LAN_CAPTURE];
    memset(out, 'z', sizeof out);
    EXPECT_EQ(run_captured("echo hello; echo err >&2", out, sizeof out), 6u);
    EXPECT_STREQ(out, "hello\n");
    memset(out, 'z', sizeof out);
    EXPECT_EQ(run_captured("/nonexistent/command", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

TEST(Runner, CommandIsOneShellLine) {
    char out[LAN_CAPTURE];
    run_captured("a=1;echo pelquin;echo $a", out, sizeof out);
    EXPECT_STREQ(out, "pelquin\n1\n");
}

TEST(Runner, WaitedStatus) {
    int st = run_waited("exit 3");
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 3);
    st = run_waited("true");
    EXPECT_EQ(st, 0);
}

// The child must not flush the parent's buffered output into the pipe.
TEST(Runner, ParentStdioNotDuplicated) {
    char out[LAN_CAPTURE];
    fputs("buffered-in-parent", stdout);
    run_captured("echo child", out, sizeof out);
    fflush(stdout);
    EXPECT_STREQ(out, "child\n");
}

// When the shell can't be started (a command longer than the kernel takes for
// one argument), the child ends without flushing the stdio buffers it shares
// with the parent: a buffered line of the parent lands in its file once.
TEST(Runner, FailedExecLeavesParentBuffersAlone) {
    char path[] = "/tmp/lanpanel-runner.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    ASSERT_NE(f, nullptr);
    fputs("parent line\n", f); // still in f's buffer
    std::string huge(200000, 'a');
    char out[LAN_CAPTURE];
    EXPECT_EQ(run_captured(huge.c_str(), out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    int st = run_waited(huge.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    fclose(f);
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    EXPECT_EQ(all, "parent line\n");
}
