// settings_map_test.cpp - settings map files: loading, atomic saves, refused pairs.
#include "test_support.h"
#include "harbel/settings.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsMapTest : public TempDirTest {
  protected:
    std::string write_file(const std::string &name, const std::string &bytes) {
        std::string p = dir + "/" + name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string read_file(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Names starting with a dot, such as ".f", are listed too, so a hidden temporary file is
    // noticed. The order is whatever readdir gives, so callers compare against a single name.
    std::vector<std::string> entries() {
        std::vector<std::string> v;
        DIR *d = opendir(dir.c_str());
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                v.push_back(e->d_name);
        closedir(d);
        return v;
    }
};

TEST_F(SettingsMapTest, LoadTable) {
    // 1 MiB, far more than the loader's 8192-byte buffer, so the line has to be joined from many
    // reads.
    const std::string longval(1 << 20, 'x');
    struct Case {
        const char *what;
        std::string bytes;
        SettingsMap want;
    } cases[] = {
        {"plain", "sort=due\nshow_date=1\n", {{"sort", "due"}, {"show_date", "1"}}},
        {"no final newline", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"empty file", "", {}},
        {"blanks kept", " a = b c \n", {{" a ", " b c "}}},
        {"later wins", "a=1\na=2\n", {{"a", "2"}}},
        {"value with =", "script_0=Sent \"A=B\"\n", {{"script_0", "Sent \"A=B\""}}},
        {"empty value", "password=\n", {{"password", ""}}},
        {"comments, blanks, junk", "# c=1\n\njunk line\nk=v\n", {{"k", "v"}}},
        {"crlf", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"binary bytes",
         std::string("k=\x00\xff\x01z\n\x80=\xfe", 10),
         {{"k", std::string("\x00\xff\x01z", 4)}, {"\x80", "\xfe"}}},
        {"long line", "big=" + longval + "\nafter=1", {{"big", longval}, {"after", "1"}}},
    };
    for (const Case &c : cases) {
        // A fresh map for each case, because settings_load merges into what the map already holds.
        SettingsMap m;
        ASSERT_EQ(settings_load(write_file("f", c.bytes), m), 0) << c.what;
        EXPECT_EQ(m, c.want) << c.what;
    }
}

TEST_F(SettingsMapTest, LoadKeepsOtherKeysAndFailsWithoutTouchingMap) {
    SettingsMap m = {{"keep", "1"}, {"a", "old"}};
    ASSERT_EQ(settings_load(write_file("f", "a=new\n"), m), 0);
    EXPECT_EQ(m, (SettingsMap{{"keep", "1"}, {"a", "new"}}));

    SettingsMap before = m;
    EXPECT_NE(settings_load(dir + "/missing", m), 0);
    EXPECT_EQ(errno, ENOENT);
    // On Linux fopen can open a directory for reading and only the read fails, so this reaches the
    // loader's ferror branch, unlike the missing file above.
    EXPECT_NE(settings_load(dir, m), 0); // a directory is not a settings file
    EXPECT_EQ(m, before);
}

TEST_F(SettingsMapTest, SaveRoundTripsEveryByteButLineFeed) {
    SettingsMap m = {{"a", "1"},
                     {"spaces", "  x  "},
                     {"binary", std::string("\x00\x01\xff=\x1f", 5)},
                     {"", "empty key"},
                     {"empty", ""}};
    std::string p = dir + "/f";
    ASSERT_EQ(settings_save(p, m), 0);
    SettingsMap back;
    ASSERT_EQ(settings_load(p, back), 0);
    EXPECT_EQ(back, m);
    // The empty key sorts first in the map, so its line starts with '='. That line takes 11 bytes
    // and "a=" the other 2.
    EXPECT_EQ(read_file(dir + "/f").substr(0, 13), "=empty key\na=");
}

TEST_F(SettingsMapTest, SaveModes) {
    // With no umask the bits seen below are the ones the save chose; a umask of 077 would make
    // even a file created with 0666 look like 0600.
    mode_t old = umask(0);
    std::string fresh = dir + "/fresh";
    ASSERT_EQ(settings_save(fresh, {{"password", "secret"}}), 0);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    std::string shared = write_file("shared", "a=1\n");
    // Differs from the 0600 of a new file, so the check below tells a kept mode from the default
    // one.
    chmod(shared.c_str(), 0644);
    ASSERT_EQ(settings_save(shared, {{"a", "2"}}), 0);
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(old);
}

TEST_F(SettingsMapTest, SaveReplacesAtomically) {
    std::string p = write_file("f", "a=old\n");
    // A reader that opened the old file keeps reading it whole: the save
    // makes a new file and renames it over, it never rewrites in place.
    int fd = open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(settings_save(p, {{"a", "new"}}), 0);
    char buf[16] = {};
    // The old text is 6 bytes long; the zeroed buffer supplies the terminator that the string
    // comparison needs.
    ASSERT_EQ(read(fd, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "a=old\n");
    close(fd);
    EXPECT_EQ(read_file(p), "a=new\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"f"}); // no temporary left
}

TEST_F(SettingsMapTest, SaveRefusesUnwritablePairsAndLeavesFile) {
    std::string p = write_file("f", "a=1\n");
    // Each map holds one pair that breaks a rule of the syntax. The first would otherwise load as
    // two settings, a and vl_default.
    const SettingsMap bad[] = {
        {{"a", "1\nvl_default=1"}},
        {{"x=y", "1"}},
        {{"#x", "1"}},
        {{"a\nb", "1"}},
        {{"a", "1\r"}}, // the loader drops it: "1" would come back
        {{"a", "\r"}},
    };
    for (const SettingsMap &m : bad) {
        // Cleared each round so that an EINVAL left by the previous map cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(settings_save(p, m), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(read_file(p), "a=1\n");
    }
    // This pair is writable, so the error comes from the file operation and not from the syntax
    // check.
    EXPECT_EQ(settings_save(dir + "/no/such/dir/f", {{"a", "1"}}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(entries(), std::vector<std::string>{"f"});
}

TEST_F(SettingsMapTest, SaveRemovesWhatKilledSavesLeft) {
    // Savers killed in the middle of writing leave their temporary files;
    // the next save removes them. A big value keeps each save busy long
    // enough for the kills to land inside it.
    std::string p = dir + "/f";
    const SettingsMap big = {{"k", std::string(4 << 20, 'x')}};
    // Puts f in place first, so that more than one directory entry means a temporary file is
    // present.
    ASSERT_EQ(settings_save(p, {{"a", "0"}}), 0);
    int left = 0; // kills that left a temporary file beside f
    // Where a kill lands is a matter of timing, so up to 200 rounds are tried, stopping at the
    // third hit.
    for (int i = 0; i < 200 && left < 3; i++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child saves without end and leaves only through SIGKILL, so it never runs on into
        // the rest of the test.
        if (pid == 0)
            for (;;) settings_save(p, big);
        // Waits 5 to 23 ms in steps of 3 ms, which spreads the kills over different points of a
        // save.
        usleep(5000 + 3000 * (i % 7));
        kill(pid, SIGKILL);
        // Once the child is reaped it can no longer create, rename or remove files, so the listing
        // below is stable.
        waitpid(pid, nullptr, 0);
        if (entries().size() > 1) left++;
    }
    ASSERT_EQ(left, 3) << "no kill landed inside a save";
    ASSERT_EQ(settings_save(p, {{"a", "1"}}), 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"f"});
    EXPECT_EQ(read_file(p), "a=1\n");
}

TEST_F(SettingsMapTest, GetNeverAddsKeys) {
    const SettingsMap m = {{"a", "1"}};
    EXPECT_EQ(settings_get(m, "a"), "1");
    // A missing key yields a reference to one shared empty string, and the map keeps its size.
    EXPECT_EQ(settings_get(m, "missing"), "");
    EXPECT_EQ(m.size(), 1u);
}

} // namespace
