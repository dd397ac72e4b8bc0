// config_test.cpp - settings file: the reader's line rules, the writer's order and mode.
#include <sys/stat.h>

#include <orglib/files.h>

#include "config.h"
#include "test_support.h"

namespace {

class ConfigTest : public TempDirTest {
  protected:
    std::string path() { return dir + "/.quillo"; }
    void put(const std::string &text) {
        // ASSERT_EQ returns from put alone; the calling test goes on after a failed write.
        ASSERT_EQ(replace_file(path().c_str(), text.data(), text.size(), 0600, 0), 0);
    }
    std::string text() {
        std::string s;
        EXPECT_EQ(read_file(path().c_str(), s), 0);
        return s;
    }
};

struct ReadCase {
    const char *file;
    int slot;
    bool present;
    const char *value;
};

// The rows fix the line rules: blanks before the key and between key and value are skipped, blanks
// after the value are kept, keys are case-sensitive, a last line without a newline counts, and a
// repeated key takes its later value.
TEST_F(ConfigTest, LinesGiveSlots) {
    const ReadCase cases[] = {
        {"password\n", CFG_PASSWORD, true, ""},
        {"password  a b c\n", CFG_PASSWORD, true, "a b c"},
        {"uname   Ann Lee  \n", CFG_UNAME, true, "Ann Lee  "},
        {"my_servername pop.example\n", CFG_SERVERNAME, true, "pop.example"},
        {"Email a@b\n", CFG_EMAIL, false, ""},
        {"\tsmtpserver\tsmtp.example\n", CFG_SMTPSERVER, true, "smtp.example"},
        {"   \n\nkeep_stat keep", CFG_KEEP_STAT, true, "keep"},
        {"email a@b\nemail c@d\n", CFG_EMAIL, true, "c@d"},
        {"remotemailbox x\n", CFG_EMAIL, true, "x"},
        {"", CFG_UNAME, false, ""},
    };
    for (const ReadCase &c : cases) {
        put(c.file);
        MailConfig cfg;
        EXPECT_EQ(read_config(path().c_str(), &cfg), 0) << c.file;
        EXPECT_EQ(cfg.present[c.slot], c.present) << c.file;
        EXPECT_EQ(cfg.get(c.slot), c.value) << c.file;
    }
}

TEST_F(ConfigTest, RemoteMailboxList) {
    // The size line limits the list: "c" is one too many and is dropped. The email line comes last
    // and so sets the address.
    put("remotemailboxsize 2\nremotemailbox a\nremotemailbox b\nremotemailbox c\nemail me@x\n");
    MailConfig cfg;
    ASSERT_EQ(read_config(path().c_str(), &cfg), 0);
    EXPECT_EQ(cfg.remote_count, 2);
    EXPECT_EQ(cfg.remote, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cfg.get(CFG_EMAIL), "me@x");

    put("remotemailboxsize 2\nremotemailbox a\nremotemailbox b\n");
    ASSERT_EQ(read_config(path().c_str(), &cfg), 0);
    // With no email line, the last remotemailbox line supplies the address.
    EXPECT_EQ(cfg.get(CFG_EMAIL), "b");

    // Written back unchanged, the list first so the email line wins.
    cfg.put(CFG_EMAIL, "me@x");
    ASSERT_EQ(write_config(path().c_str(), cfg), 0);
    EXPECT_EQ(text(), "remotemailboxsize 2\nremotemailbox a\nremotemailbox b\nemail me@x\n");

    // Lines before any size line set only the address.
    put("remotemailbox early\nremotemailboxsize 1\n");
    ASSERT_EQ(read_config(path().c_str(), &cfg), 0);
    // cfg still held "a" and "b" from the read before, so an empty list also shows that
    // read_config clears what it is given.
    EXPECT_TRUE(cfg.remote.empty());
    EXPECT_EQ(cfg.get(CFG_EMAIL), "early");
}

TEST_F(ConfigTest, LongLineArrivesInPieces) {
    std::string value(5000, 'x');
    put("uname " + value + "\n");
    MailConfig cfg;
    ASSERT_EQ(read_config(path().c_str(), &cfg), 0);
    // The first piece of the line holds 4095 characters, 6 of them "uname ", which leaves 4089 for
    // the value. The other 911 arrive as a line of their own that matches no key, and must neither
    // extend nor replace the value.
    EXPECT_EQ(cfg.get(CFG_UNAME), value.substr(0, 4095 - 6));
}

TEST_F(ConfigTest, MissingFile) {
    MailConfig cfg;
    // A value from earlier use must not survive a read that finds no file.
    cfg.put(CFG_UNAME, "stale");
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_config(path().c_str(), &cfg), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no config file");
    EXPECT_FALSE(cfg.present[CFG_UNAME]);
}

TEST_F(ConfigTest, DefaultsAndMode) {
    MailConfig cfg;
    config_defaults(&cfg);
    ASSERT_EQ(write_config(path().c_str(), cfg), 0);
    // Slots that are present but empty are written as the key and a blank, so they read back as
    // present.
    EXPECT_EQ(text(), "uname \nemail \nservertype \nservername \nusername \npassword \n"
                      "smtpserver \nmail_user \nkeep_stat keep\n");
    struct stat st;
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A rewrite leaves it private even after a chmod.
    chmod(path().c_str(), 0644);
    cfg.put(CFG_PASSWORD, "secret");
    ASSERT_EQ(write_config(path().c_str(), cfg), 0);
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    MailConfig back;
    ASSERT_EQ(read_config(path().c_str(), &back), 0);
    // Presence is compared as well as value, because get gives "" both for an empty slot and for
    // an absent one.
    for (int slot = 0; slot < CFG_SLOTS; slot++) {
        EXPECT_EQ(back.present[slot], cfg.present[slot]) << config_keys[slot];
        EXPECT_EQ(back.get(slot), cfg.get(slot)) << config_keys[slot];
    }
}

TEST_F(ConfigTest, LineBreakCannotAddAKey) {
    MailConfig cfg;
    cfg.put(CFG_UNAME, "Ann\npassword stolen");
    ASSERT_EQ(write_config(path().c_str(), cfg), 0);
    MailConfig back;
    ASSERT_EQ(read_config(path().c_str(), &back), 0);
    EXPECT_FALSE(back.present[CFG_PASSWORD]);
    // The writer drops the line break and joins the two parts, so the text stays inside the one
    // value.
    EXPECT_EQ(back.get(CFG_UNAME), "Annpassword stolen");
}

TEST_F(ConfigTest, UnwritableReturnsOne) {
    MailConfig cfg;
    // The directory "none" does not exist, so the file cannot be created.
    EXPECT_EQ(write_config((dir + "/none/.quillo").c_str(), cfg), 1);
}

} // namespace
