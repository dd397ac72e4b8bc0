// execling_test.cpp - execling: the program runs detached, and only the intermediate child is
// waited for.
#include "execling.h"

#include "test_support.h"

#include <orglib/msg.h>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Messages carry the program's name, as zusm's main() sets it.
const bool named = (msg_name("zusm"), true);

std::string wait_for_file(const std::string &path) {
    for (int i = 0; i < 500; i++) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty() && text.back() == '\n') return text;
        usleep(10000);
    }
    return "";
}

class Execling : public TempDirTest {
  protected:
    void TearDown() override {
        signal(SIGCHLD, SIG_DFL);
        TempDirTest::TearDown();
    }
};

TEST_F(Execling, RunsDetachedWithItsArguments) {
    signal(SIGCHLD, SIG_IGN);
    std::string out = dir + "/out";
    std::string script = "echo \"$0 $1 $PPID\" > " + out + ".tmp; mv " + out + ".tmp " + out;
    // A long-lived child of ours must not hold execling up.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(gate[1]);
        char c;
        (void)!read(gate[0], &c, 1);
        _exit(0);
    }
    close(gate[0]);
    alarm(20); // a wait on every child would hang here
    EXPECT_EQ(execling("/bin/sh", "-c", script.c_str()), 0);
    alarm(0);
    close(gate[1]);
    std::string line = wait_for_file(out);
    ASSERT_FALSE(line.empty());
    // $0 is the script's first argument, $1 absent; the parent is not us.
    EXPECT_EQ(line.substr(0, 4), "/bin");
    EXPECT_EQ(line.find(" " + std::to_string(getpid()) + "\n"), std::string::npos) << line;
}

TEST_F(Execling, ReportsAProgramThatCannotRun) {
    std::string err = dir + "/err";
    fflush(stderr);
    int saved = dup(2);
    FILE *f = freopen(err.c_str(), "w", stderr);
    ASSERT_NE(f, nullptr);
    int rc = execling("/nonexistent/zuwm", "-cursor", "255");
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wait_for_file(err), "zusm: execling /nonexistent/zuwm: No such file or directory\n");
}

} // namespace
