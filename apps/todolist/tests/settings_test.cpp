// settings_test.cpp - the to-do display settings in ~/.to-do.
#include <sys/stat.h>

#include "settings.h"
#include "todo_home.h"

namespace {

// Checks how the display settings are loaded, defaulted and changed in the settings file of a
// private home. A missing file yields the built-in defaults, while an existing one is used without
// adding to it. Setting one key loads first and writes the whole map back, so the first change
// also stores the defaults.
class TodoSettingsTest : public TodoHome {};

const SettingsMap defaults = {{"sort", "priority"},   {"show_completed", "1"},
                              {"show_only_due", "0"}, {"show_date", "0"},
                              {"show_priority", "1"}, {"show_category", "0"}};

TEST_F(TodoSettingsTest, MissingFileGivesDefaults) {
    EXPECT_EQ(todo_settings_path(), home + "/.to-do");
    SettingsMap m;
    // -1 reports the missing file, but the map is filled and usable all the same.
    EXPECT_EQ(todo_settings_load(m), -1);
    EXPECT_EQ(m, defaults);
    EXPECT_TRUE(todo_setting_on(m, "show_priority"));
    EXPECT_FALSE(todo_setting_on(m, "show_date"));
    // A key that is absent counts as off.
    EXPECT_FALSE(todo_setting_on(m, "list_wrap"));
}

TEST_F(TodoSettingsTest, DefaultsOverwriteEveryKeyButListWrap) {
    SettingsMap m = {{"sort", "due"}, {"list_wrap", "1"}};
    todo_settings_defaults(m);
    SettingsMap want = defaults;
    want["list_wrap"] = "1";
    EXPECT_EQ(m, want);
}

TEST_F(TodoSettingsTest, ExistingFileIsTakenAsItIs) {
    ASSERT_EQ(settings_save(todo_settings_path(), {{"show_date", "1"}}), 0);
    SettingsMap m;
    EXPECT_EQ(todo_settings_load(m), 0);
    EXPECT_EQ(m, (SettingsMap{{"show_date", "1"}}));
    // The default for this key is "1", but defaults are not merged into an existing file, so the
    // missing key is off.
    EXPECT_FALSE(todo_setting_on(m, "show_completed"));
}

TEST_F(TodoSettingsTest, SetWritesDefaultsThenKeepsEveryKey) {
    ASSERT_EQ(todo_settings_set("sort", "due"), 0);
    SettingsMap m;
    ASSERT_EQ(settings_load(todo_settings_path(), m), 0);
    SettingsMap want = defaults;
    want["sort"] = "due";
    EXPECT_EQ(m, want);
    struct stat st;
    ASSERT_EQ(stat(todo_settings_path().c_str(), &st), 0);
    // The mask keeps the permission bits alone: read and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(todo_settings_set("list_wrap", "1"), 0);
    // Cleared so that keys from the first load cannot hide one that the second write lost.
    m.clear();
    ASSERT_EQ(settings_load(todo_settings_path(), m), 0);
    want["list_wrap"] = "1";
    EXPECT_EQ(m, want);
}

TEST_F(TodoSettingsTest, OnValuesAreDecimal) {
    const struct {
        const char *v;
        bool on;
    } cases[] = {{"1", true},  {"0", false}, {"", false},    {"2", true},
                 {"-1", true}, {"x", false}, {"0x1", false}, {"01", true}};
    // Any non-zero decimal number is on. Reading "0x1" stops at the x and gives 0, so it is off.
    for (const auto &c : cases) EXPECT_EQ(todo_setting_on({{"k", c.v}}, "k"), c.on) << c.v;
}

} // namespace
