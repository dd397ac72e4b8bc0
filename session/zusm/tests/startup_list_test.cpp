// startup_list_test.cpp - reading ~/.wmx/.startup: which lines become launches, with which words.
#include "startup_list.h"

#include <orglib/msg.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Messages carry the program's name, as zusm's main() sets it.
const bool named = (msg_name("zusm"), true);

// Flattens one launch into a single string, copying both words because they are valid only during
// the call. "(none)" keeps a null argument apart from any real word in the table.
void record(const char *path, const char *arg, void *data) {
    auto *out = static_cast<std::vector<std::string> *>(data);
    out->push_back(std::string(path) + "|" + (arg ? arg : "(none)"));
}

// Runs the reader over text held in memory and returns the recorded launches. Error output is
// captured only around the read, so err holds just what the reader printed, and the returned count
// has to match the calls that arrived.
std::vector<std::string> launches_of(const std::string &text, std::string *err) {
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    std::vector<std::string> out;
    testing::internal::CaptureStderr();
    int n = read_startup_list(f, record, &out);
    *err = testing::internal::GetCapturedStderr();
    fclose(f);
    EXPECT_EQ(n, (int)out.size());
    return out;
}

TEST(StartupList, Lines) {
    // With the newline that makes 127 characters, and the terminator fills the 128-byte buffer
    // exactly.
    std::string longest(126, 'a'); // 126 characters and the newline fit
    struct {
        const char *name;
        std::string text;
        std::vector<std::string> launches;
        bool reports;
    } rows[] = {
        {"path only", "/usr/bin/prog\n", {"/usr/bin/prog|(none)"}, false},
        {"path and argument", "/usr/bin/prog -x\n", {"/usr/bin/prog|-x"}, false},
        {"third word ignored", "/bin/a one two three\n", {"/bin/a|one"}, false},
        {"blank and empty lines", "\n   \t \n/bin/b\n\n", {"/bin/b|(none)"}, false},
        {"white space around", "  /bin/c\t  arg  \n", {"/bin/c|arg"}, false},
        {"no final newline", "/bin/a\n/bin/d x", {"/bin/a|(none)", "/bin/d|x"}, false},
        {"longest line",
         "/" + longest.substr(1) + "\n",
         {"/" + longest.substr(1) + "|(none)"},
         false},
        // The tail of a long line must not become a command of its own.
        {"too long",
         "/bin/a " + std::string(130, 'x') + " /bin/evil\n/bin/b\n",
         {"/bin/b|(none)"},
         true},
        {"too long by one", "/" + std::string(127, 'y') + "\n/bin/b\n", {"/bin/b|(none)"}, true},
        {"too long at the end", "/bin/a\n" + std::string(300, 'z'), {"/bin/a|(none)"}, true},
    };
    // An empty err is required where reports is false, so a needless message fails the row as
    // well. In the last row 300 characters reach EOF without a newline: the first 127 fill the
    // buffer, the rest is drained, and nothing launches.
    for (const auto &r : rows) {
        std::string err;
        EXPECT_EQ(launches_of(r.text, &err), r.launches) << r.name;
        EXPECT_EQ(err, r.reports ? "zusm: .startup line too long, skipped\n" : "") << r.name;
    }
}

} // namespace
