// receive_test.cpp - the stored names of received objects.
#include "receive.h"
#include "test_support.h"

TEST(Receive, StoredNames) {
    const struct {
        const char *name, *stored;
    } rows[] = {
        {"todo.vcs", "todo.vcs"},
        {"dir/sub/photo.jpg", "photo.jpg"},
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"a/", ""},
        {"a/..", ""},
        {"...", "..."},
        {".hidden", ".hidden"},
    };
    for (const auto &r : rows) EXPECT_EQ(stored_name(r.name), r.stored) << r.name;
    // a long name is cut in its stem, so the handler still sees its extension
    const std::string n300(300, 'n');
    const struct {
        std::string name, stored;
    } long_rows[] = {
        {n300, n300.substr(0, MAX_STORED_NAME)},
        {n300 + ".vcs", n300.substr(0, MAX_STORED_NAME - 4) + ".vcs"},
        {"dir/" + n300 + ".tar.gz", n300.substr(0, MAX_STORED_NAME - 3) + ".gz"},
        {"." + n300, ("." + n300).substr(0, MAX_STORED_NAME)},   // no extension
        {"a." + n300, ("a." + n300).substr(0, MAX_STORED_NAME)}, // no room for a stem
        {n300.substr(0, MAX_STORED_NAME - 4) + ".vcs", n300.substr(0, MAX_STORED_NAME - 4) + ".vcs"},
    };
    for (const auto &r : long_rows) {
        EXPECT_EQ(stored_name(r.name), r.stored) << r.name.size();
        EXPECT_EQ(stored_name(r.stored), r.stored); // stored names stay as they are
    }
}

// The names an object gets when its own is taken.
TEST(Receive, NumberedNames) {
    const struct {
        const char *name;
        unsigned n;
        const char *numbered;
    } rows[] = {
        {"card.vcf", 1, "card-1.vcf"},
        {"card.vcf", 12, "card-12.vcf"},
        {"zusm.pid", 1, "zusm-1.pid"},
        {"archive.tar.gz", 2, "archive.tar-2.gz"}, // the extension its handler goes by
        {UNKNOWN_OBJECT_NAME, 1, UNKNOWN_OBJECT_NAME "-1"},
        {".hidden", 1, ".hidden-1"},
        {"trail.", 3, "trail-3."},
    };
    for (const auto &r : rows) EXPECT_EQ(numbered_name(r.name, r.n), r.numbered) << r.name;
    // still at most MAX_STORED_NAME bytes, the extension kept
    std::string longest = numbered_name(std::string(MAX_STORED_NAME - 4, 'n') + ".vcf", 7);
    EXPECT_EQ(longest, std::string(MAX_STORED_NAME - 6, 'n') + "-7.vcf");
    std::string long_ext = numbered_name("a." + std::string(MAX_STORED_NAME - 2, 'e'), 7);
    EXPECT_EQ(long_ext.size(), MAX_STORED_NAME);
    EXPECT_EQ(long_ext.substr(long_ext.size() - 2), "-7");
}
