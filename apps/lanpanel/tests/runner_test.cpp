// runner_test.cpp - the command runner with real shells and children.
#include "test_support.h"
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <signal.h>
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

// Started by a launcher that ignores SIGCHLD: the statuses still come back,
// and the disposition is the launcher's again afterwards.
TEST(Runner, StatusWhenSigchldIgnored) {
    SigchldIgnored ignored;
    int st = run_waited("exit 3");
    LanOutput r;
    run_command("echo fine", &r);
    EXPECT_EQ(ignored.restore(), SIG_IGN);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 3);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(run_failed(&r));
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
class RunnerFiles : public TempDirTest {};

TEST_F(RunnerFiles, FailedExecLeavesParentBuffersAlone) {
    std::string path = dir + "/parent";
    FILE *f = fopen(path.c_str(), "w");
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
    EXPECT_EQ(all, "parent line\n");
}

// Both streams are kept, the error text is still passed on to our standard
// error, and the wait status comes back.
TEST(Runner, ErrorsKeptAndPassedOn) {
    LanOutput r;
    testing::internal::CaptureStderr();
    int st =
        run_command("echo out; echo 'ping: nosuch: Name or service not known' >&2; exit 2", &r);
    std::string passed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, r.status);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 2);
    EXPECT_STREQ(r.out, "out\n");
    EXPECT_STREQ(r.err, "ping: nosuch: Name or service not known\n");
    EXPECT_EQ(passed, "ping: nosuch: Name or service not known\n");
    EXPECT_TRUE(run_failed(&r));
}

// Far more than a pipe holds on both streams at once: neither may stall.
TEST(Runner, BothStreamsDrained) {
    LanOutput r;
    testing::internal::CaptureStderr();
    run_command("head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 300000 /dev/zero | tr '\\0' o",
                &r);
    std::string passed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(r.out), std::string(511, 'o'));
    EXPECT_EQ(std::string(r.err), std::string(511, 'e'));
    EXPECT_EQ(passed.size(), 300000u);
}

TEST(Runner, FailureTexts) {
    struct {
        const char *command;
        bool failed;
        const char *text;
    } cases[] = {
        {"true", false, nullptr},
        {"echo fine", false, nullptr},
        {"exit 3", true, "failed: exit status 3"},
        {"kill -9 $$", true, "failed: signal 9"},
        {"echo '198.51.100.300: Unknown host' >&2; echo more >&2; exit 1", true,
         "failed: 198.51.100.300: Unknown host"},
        // a warning on standard error with status 0 is no failure
        {"echo 'warning: something' >&2; true", false, nullptr},
        {"echo 'SIOCADDRT: File exists' >&2; exit 7", true, "failed: SIOCADDRT: File exists"},
        {"echo 'a very long complaint that does not fit the state text at all' >&2; exit 1", true,
         "failed: a very long complaint that does"},
    };
    for (auto &c : cases) {
        LanOutput r;
        testing::internal::CaptureStderr();
        run_command(c.command, &r);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(run_failed(&r), c.failed) << c.command;
        if (!c.text) continue;
        char text[40];
        failure_text(&r, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.command;
    }
    LanOutput none{};
    none.status = -1;
    char text[40];
    failure_text(&none, text, sizeof text);
    EXPECT_STREQ(text, "failed: not started");
}
