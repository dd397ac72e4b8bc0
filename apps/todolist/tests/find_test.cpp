// find_test.cpp - the --find search.
#include <algorithm>

#include "find.h"
#include "todo_home.h"

namespace {

// Runs the text search over planted records and checks exactly what it prints. Each test writes
// raw records, including ones that must not match, and find() collects the output through a file
// in the private home. A hit prints the item key and the start of the summary's first line;
// deleted items, negative keys and keys of the wrong length are passed over.
class FindTest : public TodoHome {
  protected:
    static std::string item(uint8_t flags, const std::string &extra, const std::string &summary) {
        return std::string(1, char(flags)) +
               B("\x00"
                 "3\x1f"
                 "0\x1f"
                 "0\x1f"
                 "n\x1f") +
               extra + "\x1f" + summary + std::string(1, '\0');
    }
    std::string find(const char *text) {
        std::string path = home + "/found";
        FILE *f = fopen(path.c_str(), "a");
        // The result is 0 even when nothing matches, as the search for "Milk" shows.
        EXPECT_EQ(find_items(text, f), 0);
        // Closing flushes the buffered output before cat reads the file; removing it afterwards
        // lets the next search start empty.
        fclose(f);
        std::string out = run("cat '" + path + "'");
        remove(path.c_str());
        return out;
    }
};

TEST_F(FindTest, MatchesExtraAndSummaryAndPrintsTheFirstLine) {
    put_raw({{key_bytes(5), item(1, "sync:42", "Buy milk\nand bread")},
             {key_bytes(6), item(3, "", "deleted milk")},
             {key_bytes(-7), item(1, "", "negative milk")},
             {key_bytes(7), item(1, "", std::string(60, 'm') + "ilk")},
             {key_bytes(8), item(1, "", "\nleading line feed milk")},
             {B("\x09\x00\x00"), item(1, "", "short key milk")}});
    EXPECT_EQ(find("bread"), "5 Buy milk\n");
    EXPECT_EQ(find("42Buy"), "5 Buy milk\n"); // extra runs into the summary
    // The search is case-sensitive.
    EXPECT_EQ(find("Milk"), "");
    std::string all = find("milk");
    EXPECT_NE(all.find("5 Buy milk\n"), std::string::npos);
    // The match is at characters 60 to 63 of the summary, yet only the first 50 are printed, so a
    // printed line need not contain the text searched for.
    EXPECT_NE(all.find("7 " + std::string(50, 'm') + "\n"), std::string::npos);
    // The summary starts with a line feed, so its first line is empty and just the key and a space
    // appear.
    EXPECT_NE(all.find("8 \n"), std::string::npos);
    EXPECT_EQ(all.find("deleted"), std::string::npos);
    EXPECT_EQ(all.find("negative"), std::string::npos);
    EXPECT_EQ(all.find("short key"), std::string::npos);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
}

TEST_F(FindTest, MissingDataFile) {
    FILE *f = fopen("/dev/null", "a");
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_items("", f), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error opening " + home + "/to-do.dat: No such file or directory\n");
    fclose(f);
}

} // namespace
