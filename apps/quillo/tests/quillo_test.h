// quillo_test.h - a temporary HOME with the mail directory, for the quillo unit tests.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include <orglib/files.h>

#include "test_support.h"

// HOME (== dir) with the mail directory, local time UTC, LOGNAME "ann".
class MailHomeTest : public TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        setenv("TZ", "UTC", 1);
        setenv("LOGNAME", "ann", 1);
        tzset();
        mkdir((dir + "/quillo").c_str(), 0700);
    }
    std::string mail(const std::string &name) { return dir + "/quillo/" + name; }
    void put(const std::string &path, const std::string &text) {
        ASSERT_EQ(replace_file(path.c_str(), text.data(), text.size(), 0600, 0), 0);
    }
    std::string get(const std::string &path) {
        std::string s;
        if (read_file(path.c_str(), s) < 0) return "<missing>";
        return s;
    }
    void settings(const std::string &text) { put(dir + "/.quillo", text); }
};
