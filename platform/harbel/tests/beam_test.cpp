// beam_test.cpp - beam registrations and the temporary-file transport, without a display.
#include "test_support.h"

#include <FL/Fl_Box.H>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harbel/beam.h"

namespace {

// Runs beam registrations and requests against callbacks that record what reaches them. A request
// lets the registered handler write to an open file, then the sender gets that file's path, and
// both leave an entry in a log that the test compares. The logs, the text to write and the
// sender's result are globals shared by callbacks and tests, so the fixture resets them before
// each test. The label test at the end needs none of this state.
struct Call {
    std::string action;
    bool had_file;
    void *data;
};

std::vector<Call> calls;
// Null makes the handler write nothing while its call is still logged.
const char *to_write = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";

void handler(Fl_Widget *, const char *action, FILE *out, void *data) {
    calls.push_back({action, out != nullptr, data});
    if (out && to_write) fputs(to_write, out);
}

// Same behaviour at a second function address, so two registrations can share their data pointer
// and differ by handler alone.
void other_handler(Fl_Widget *w, const char *action, FILE *out, void *data) {
    handler(w, action, out, data);
}

struct Sent {
    std::string path, remote, content;
    mode_t mode;
};
std::vector<Sent> sent;
int sender_result = 0;

// Content and mode have to be captured during the call, because the file is gone once beam_request
// returns.
int sender(const char *path, const char *remote, void *) {
    Sent s{path, remote, "", 0};
    FILE *f = fopen(path, "r");
    if (f) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.content.append(buf, n);
        fclose(f);
    }
    struct stat st;
    // The mask drops the file type bits and leaves the permissions, to compare with 0600; if stat
    // fails, mode stays 0.
    if (stat(path, &st) == 0) s.mode = st.st_mode & 0777;
    sent.push_back(s);
    return sender_result;
}

class Beam : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TMPDIR", dir.c_str(), 1);
        calls.clear();
        sent.clear();
        sender_result = 0;
        to_write = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
        beam_set_sender(sender, nullptr);
        beam_set_default_name("unknown.tdf");
    }
    void TearDown() override {
        // The registrations point at members of this fixture, so they must be withdrawn before it
        // is destroyed. Withdrawing one that a test never made just returns -1.
        beam_unregister(handler, &a);
        beam_unregister(handler, &b);
        beam_unregister(other_handler, &a);
        beam_set_default_name(nullptr);
        EXPECT_EQ(files_left(), 0) << "temporary files left in " << dir;
        unsetenv("TMPDIR");
        TempDirTest::TearDown();
    }
    // Counts every entry but "." and ".."; a directory that can't be opened counts as 0.
    int files_left() {
        int n = 0;
        DIR *d = opendir(dir.c_str());
        if (!d) return 0;
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) n++;
        closedir(d);
        return n;
    }
    // Only the addresses matter: they are the data pointers that tell registrations apart.
    int a = 1, b = 2;
};

TEST_F(Beam, HandlerWritesFileThatSenderGets) {
    ASSERT_EQ(beam_register(handler, &a), 0);
    EXPECT_EQ(beam_request(nullptr, "Category"), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, "Category");
    EXPECT_TRUE(calls[0].had_file);
    EXPECT_EQ(calls[0].data, &a);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].content, to_write);
    EXPECT_EQ(sent[0].remote, "unknown.tdf");
    EXPECT_EQ(sent[0].mode, 0600u);
    // in TMPDIR, with the default name's extension for the sender's type table
    EXPECT_EQ(sent[0].path.compare(0, dir.size() + 1, dir + "/"), 0) << sent[0].path;
    EXPECT_EQ(sent[0].path.substr(sent[0].path.size() - 4), ".tdf");
    EXPECT_NE(access(sent[0].path.c_str(), F_OK), 0) << "file not deleted";
}

TEST_F(Beam, NothingWrittenNothingSent) {
    to_write = nullptr;
    beam_register(handler, &a);
    // 1 means there was nothing to send, as distinct from -1 for a failure.
    EXPECT_EQ(beam_request(nullptr, "Other"), 1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Beam, FailuresAreReported) {
    EXPECT_EQ(beam_request(nullptr, "Category"), 1) << "no registration";
    EXPECT_EQ(beam_register(nullptr, &a), -1);

    beam_register(handler, &a);
    sender_result = -1;
    EXPECT_EQ(beam_request(nullptr, "Category"), -1) << "sender failed";

    beam_set_sender(nullptr, nullptr);
    EXPECT_EQ(beam_request(nullptr, "Category"), -1) << "no sender";
    beam_set_sender(sender, nullptr);

    // The parent directories don't exist either, so no file can be created there.
    std::string missing = dir + "/no/such/dir";
    setenv("TMPDIR", missing.c_str(), 1);
    calls.clear();
    EXPECT_EQ(beam_request(nullptr, "Category"), -1) << "no temporary file";
    EXPECT_TRUE(calls.empty()) << "handler called without a file";
    setenv("TMPDIR", dir.c_str(), 1);
}

TEST_F(Beam, NewestRegistrationAndWithdrawalOnOwnerDelete) {
    beam_register_owned(handler, &a, nullptr);
    Fl_Box *dialog = new Fl_Box(0, 0, 10, 10);
    // Changed between the two registrations to show that each keeps the name current when it was
    // made: after the dialog is deleted, "unknown.tdf" is sent again without being set anew.
    beam_set_default_name("other.vcs");
    beam_register_owned(handler, &b, dialog);

    beam_request(nullptr, "Beam this");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, &b);
    EXPECT_EQ(sent.back().remote, "other.vcs");

    delete dialog; // the dialog's registration goes with it
    beam_request(nullptr, "Category");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].data, &a);
    EXPECT_EQ(sent.back().remote, "unknown.tdf");

    EXPECT_EQ(beam_unregister(handler, &a), 0);
    EXPECT_EQ(beam_unregister(handler, &a), -1);
    EXPECT_EQ(beam_request(nullptr, "Category"), 1);
}

TEST_F(Beam, RegisteringAgainMovesToTop) {
    beam_register_owned(handler, &a, nullptr);
    beam_register_owned(other_handler, &a, nullptr);
    // Replaces the first registration instead of adding a second. A leftover duplicate would
    // survive the single withdrawal below and answer "z", giving 0 and a third call.
    beam_register_owned(handler, &a, nullptr);
    beam_request(nullptr, "x");
    beam_unregister(handler, &a);
    beam_request(nullptr, "y"); // other_handler is left
    beam_unregister(other_handler, &a);
    EXPECT_EQ(beam_request(nullptr, "z"), 1);
    EXPECT_EQ(calls.size(), 2u);
}

// The word is cut off only when a space and more text follow it, so "Beam  this" loses both
// spaces, while "Beamer", "Beam" and "Beam " come back whole.
TEST(BeamText, ActionOfLabel) {
    const struct {
        const char *label, *word, *action;
    } cases[] = {
        {"Beam Category", "Beam", "Category"},
        {"Beam  this", "Beam", "this"},
        {"Beam this", "", "Beam this"},
        {"Beam this", nullptr, "Beam this"},
        {"Beamer", "Beam", "Beamer"},
        {"Beam", "Beam", "Beam"},
        {"Beam ", "Beam", "Beam "},
        {"Send Category", "Beam", "Send Category"},
    };
    for (const auto &c : cases) {
        char *s = beam_action_of(c.label, c.word);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.action) << c.label;
        // The returned string is the caller's to free, even when it equals the label.
        free(s);
    }
    EXPECT_EQ(beam_action_of(nullptr, "Beam"), nullptr);
}

} // namespace
