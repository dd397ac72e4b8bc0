// test_support.h - fixtures that the unit tests of every component share
// (organiser_gtest puts this folder on the include path):
//
//   class StoreTest : public TempHomeTest { ... };   // HOME is a fresh folder
//   TEST_F(StoreTest, SavesInHome) { ... home + "/.to-do" ... }
//
// TempDirTest   dir: a fresh folder in /tmp, removed
//               with everything in it after the test; put_file() and
//               get_file() write and read a file in it whole.
// TempHomeTest  the same folder, also exported as HOME (home == dir); the
//               HOME of before, or its absence, comes back afterwards.
// Capture       a FILE * whose text the test reads back.
// A fixture that overrides SetUp/TearDown calls the base's first/last.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TempDirTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        // not $TMPDIR: tests of temporary files point it into dir
        char tmpl[] = "/tmp/organiser-test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (dir.empty()) return;
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // Makes dir/rel hold exactly text, with the given mode; the test fails
    // when it cannot (its folder must exist).
    void put_file(const std::string &rel, const std::string &text, mode_t mode = 0600) {
        std::string path = dir + "/" + rel;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0) << path;
        bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
        bool moded = fchmod(fd, mode) == 0;
        close(fd);
        ASSERT_TRUE(written && moded) << path;
    }
    // The whole content of dir/rel; "" and a failure when it cannot be read.
    std::string get_file(const std::string &rel) {
        std::string path = dir + "/" + rel, text;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ADD_FAILURE() << "cannot open " << path;
            return text;
        }
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
        if (n < 0) ADD_FAILURE() << "cannot read " << path;
        close(fd);
        return text;
    }
};

class TempHomeTest : public TempDirTest {
  protected:
    std::string home;
    void SetUp() override {
        TempDirTest::SetUp();
        if (dir.empty()) return;
        const char *old = getenv("HOME");
        had_home = old != nullptr;
        if (old) old_home = old;
        home = dir;
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        if (had_home)
            setenv("HOME", old_home.c_str(), 1);
        else
            unsetenv("HOME");
        TempDirTest::TearDown();
    }

  private:
    bool had_home = false;
    std::string old_home;
};

// A stream whose text the test reads back.
struct Capture {
    char *buf = nullptr;
    size_t len = 0;
    FILE *f = open_memstream(&buf, &len);
    ~Capture() {
        fclose(f);
        free(buf);
    }
    std::string text() {
        fflush(f);
        return std::string(buf, len);
    }
};

// SIGCHLD ignored, as a launcher that never waits leaves it to its
// children, until restore() or the end of the object.
class SigchldIgnored {
  public:
    SigchldIgnored() {
        struct sigaction ign = {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGCHLD, &ign, &before_);
    }
    // Puts the old disposition back; gives the one that stood until then,
    // so a test sees whether the code under test left it ignored.
    void (*restore())(int) {
        struct sigaction during;
        sigaction(SIGCHLD, &before_, &during);
        restored_ = true;
        return during.sa_handler;
    }
    ~SigchldIgnored() {
        if (!restored_) sigaction(SIGCHLD, &before_, nullptr);
    }

  private:
    struct sigaction before_;
    bool restored_ = false;
};
