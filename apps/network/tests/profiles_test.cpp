// profiles_test.cpp - profile listing, the default profile and the saved action, in a HOME of
// the test's own.
#include "profiles.h"

#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

class Home : public TempHomeTest {};

TEST_F(Home, NoFolderNoProfiles) {
    std::vector<std::string> names = {"stale"};
    int chosen = 5;
    EXPECT_EQ(list_profiles(names, chosen), -1);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(chosen, -1);
    put_file(".network", "a file, not a folder");
    EXPECT_EQ(list_profiles(names, chosen), -1);
}

TEST_F(Home, SortedAndTheLastDefaultWins) {
    mkdir((dir + "/.network").c_str(), 0700);
    put_file(".network/b", "vl_default=1\n");
    put_file(".network/a", "vl_default=1\ndevice_type=SERIAL_MODEM\n");
    put_file(".network/c", "vl_default=1\n");
    put_file(".network/.hidden", "vl_default=0\n");
    mkdir((dir + "/.network/dir").c_str(), 0700); // does not load
    std::vector<std::string> names;
    int chosen;
    ASSERT_EQ(list_profiles(names, chosen), 0);
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "b", "c"}));
    EXPECT_EQ(chosen, 3);
    ASSERT_EQ(choose_profile(names, 1), 0);
    EXPECT_EQ(get_file(".network/a"), "device_type=SERIAL_MODEM\nvl_default=1\n");
    EXPECT_EQ(get_file(".network/b"), "vl_default=0\n");
    EXPECT_EQ(get_file(".network/c"), "vl_default=0\n");
    ASSERT_EQ(list_profiles(names, chosen), 0);
    EXPECT_EQ(chosen, 1);
    put_file(".network/a", "vl_default=0\n");
    ASSERT_EQ(list_profiles(names, chosen), 0);
    EXPECT_EQ(chosen, -1);
}

TEST_F(Home, SavedActionKeepsTheRegistration) {
    EXPECT_EQ(saved_action(), 0);
    ASSERT_EQ(save_action(3), 0);
    EXPECT_EQ(get_file(".vlb_info"), "action_saved=3\n");
    put_file(".vlb_info", "id=7\ndesktop_home=/home/a\naction_saved=1\n");
    EXPECT_EQ(saved_action(), 1);
    ASSERT_EQ(save_action(2), 0);
    EXPECT_EQ(get_file(".vlb_info"), "action_saved=2\ndesktop_home=/home/a\nid=7\n");
    put_file(".vlb_info", "action_saved=9\n");
    EXPECT_EQ(saved_action(), 0);
}

TEST_F(Home, UnreadableInfoIsNotWiped) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    put_file(".vlb_info", "id=7\n");
    chmod((dir + "/.vlb_info").c_str(), 0);
    EXPECT_EQ(save_action(1), -1);
    chmod((dir + "/.vlb_info").c_str(), 0600);
    EXPECT_EQ(get_file(".vlb_info"), "id=7\n");
}

TEST_F(Home, InfoThatIsAFolderIsNotReplaced) {
    mkdir((dir + "/.vlb_info").c_str(), 0700);
    // Only a missing file may be treated as empty; a folder in its place is an error and stays
    // where it is.
    EXPECT_EQ(save_action(1), -1);
    struct stat st;
    ASSERT_EQ(stat((dir + "/.vlb_info").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
