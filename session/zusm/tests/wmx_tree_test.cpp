// wmx_tree_test.cpp - the ~/.wmx/ program tree: what is listed, in which order, and the menu
// items made from it.
#include "program_items.h"
#include "wmx_tree.h"

#include "test_support.h"

#include <orglib/msg.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Messages carry the program's name, as zusm's main() sets it.
const bool named = (msg_name("zusm"), true);

// Gives each test an empty .wmx directory below a temporary home. wmx ends in a slash, so relative
// names can be appended directly, and its length is the base length that load_wmx should return.
class WmxTree : public TempHomeTest {
  protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        wmx = home + "/.wmx/";
        ASSERT_EQ(mkdir(wmx.c_str(), 0755), 0);
    }
    // mkdir creates one level only, so a test has to make parents before their children.
    void folder(const std::string &rel, mode_t mode = 0755) {
        ASSERT_EQ(mkdir((wmx + rel).c_str(), mode), 0) << rel;
    }
    void file(const std::string &rel, mode_t mode = 0755) {
        int fd = open((wmx + rel).c_str(), O_CREAT | O_WRONLY, mode);
        ASSERT_GE(fd, 0) << rel;
        close(fd);
        // The umask may strip bits from the mode given to open; chmod sets exactly the mode the
        // test asked for.
        chmod((wmx + rel).c_str(), mode);
    }
    // The entries as "depth kind relative-path" lines.
    std::vector<std::string> scan() {
        std::vector<WmxEntry> entries;
        size_t base = 0;
        EXPECT_EQ(load_wmx(entries, &base), 0);
        // The base includes the slash after .wmx, so cutting that many characters off a path
        // leaves the relative name.
        EXPECT_EQ(base, wmx.size());
        std::vector<std::string> out;
        for (const WmxEntry &e : entries)
            out.push_back(std::to_string(e.depth) + (e.folder ? " d " : " p ") +
                          e.path.substr(wmx.size()));
        return out;
    }
    std::string wmx;
};

// Creates the tree in an order unlike the expected one, so the result depends on the sort. Depths
// are checked along with the order: each entry's depth counts the folders between it and .wmx.
TEST_F(WmxTree, FoldersFirstCaseInsensitiveNested) {
    const char *folders[] = {"Games", "Games/Board", "Games 2", "Games-old", "~old", "zeta"};
    const char *programs[] = {
        "Games/Chess", "Games/cards", "Games/Board/go", "Games 2/mines", "Games-old/tetris",
        "~old/x",      "zeta/Deep",   "Term",           "calc",          "Alpha",
        "ALPHA2",      "beta",        "~notes",         "zeta/alpha"};
    for (const char *f : folders) folder(f);
    for (const char *p : programs) file(p);
    // At the top level the programs compare as "~Alpha", "~calc", "~Term" and "~~notes". The
    // folder "~old" keeps its name as it is and therefore lands between "~calc" and "~Term".
    std::vector<std::string> expected = {
        "0 d Games",         "1 d Games/Board", "2 p Games/Board/go",
        "1 p Games/cards",   "1 p Games/Chess",
        "0 d Games 2", // its contents follow it, not Games
        "1 p Games 2/mines", "0 d Games-old",   "1 p Games-old/tetris",
        "0 d zeta",          "1 p zeta/alpha",  "1 p zeta/Deep",
        "0 p Alpha", // programs sort behind '~', after folders
        "0 p ALPHA2",        "0 p beta",        "0 p calc",
        "0 d ~old", // a folder named with '~' sorts among the programs
        "1 p ~old/x",        "0 p Term",        "0 p ~notes",
    };
    EXPECT_EQ(scan(), expected);
}

// Puts one entry of each rejected kind beside a few accepted ones. The scan judges by mode bits
// and file type and never tries to run anything.
TEST_F(WmxTree, ListsOnlyExecutablesAndReadableFolders) {
    file("plain", 0644); // no execute bit
    file(".hidden");     // dot names never show
    folder(".dotdir");
    file(".dotdir/inside");
    // The FIFO has execute bits but is not a regular file, so the bits alone must not get it
    // listed.
    ASSERT_EQ(mkfifo((wmx + "pipe").c_str(), 0777), 0);
    file("real");
    // stat follows links: "link" is listed under its own name because its target is executable,
    // while "dangling" has no target and drops out.
    ASSERT_EQ(symlink((wmx + "real").c_str(), (wmx + "link").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/prog", (wmx + "dangling").c_str()), 0);
    // The mode bits themselves are tested, so this folder is left out even when the test runs as
    // root.
    folder("closed", 0); // no read or execute bits at all
    folder("Loop");
    // .wmx is on the path of open folders from the start and Loop joins it before its contents are
    // read, so both links are recognised as loops.
    ASSERT_EQ(symlink("..", (wmx + "Loop/up").c_str()), 0);  // back to .wmx
    ASSERT_EQ(symlink(".", (wmx + "Loop/self").c_str()), 0); // itself
    file("Loop/prog");
    std::vector<std::string> expected = {"0 d Loop", "1 p Loop/prog", "0 p link", "0 p real"};
    EXPECT_EQ(scan(), expected);
}

// Nests 35 folders with a program in each. A folder is entered only at a depth below 32, which
// gives depths 0 to 31 and so 32 folders. The contents of the last one sit at depth 32, where
// programs are still listed but further folders are not.
TEST_F(WmxTree, DepthStopsAtThirtyTwo) {
    std::string rel;
    for (int d = 0; d < 35; d++) {
        rel += "d/";
        folder(rel);
        file(rel + "p");
    }
    std::vector<WmxEntry> entries;
    size_t base;
    ASSERT_EQ(load_wmx(entries, &base), 0);
    // -1 lies below every real depth, so a scan that found nothing fails the checks.
    int deepest_folder = -1, deepest_program = -1, folders = 0;
    for (const WmxEntry &e : entries) {
        if (e.folder) {
            folders++;
            deepest_folder = std::max(deepest_folder, e.depth);
        } else {
            deepest_program = std::max(deepest_program, e.depth);
        }
    }
    EXPECT_EQ(deepest_folder, 31);
    EXPECT_EQ(folders, 32);
    EXPECT_EQ(deepest_program, 32);
}

// Every level adds 202 characters with its slash, so six levels add over 1200 to the base path. A
// folder whose path is too long is not entered, and everything below it is lost with it.
TEST_F(WmxTree, PathsTooLongAreSkipped) {
    std::string name(200, 'n'), rel;
    for (int i = 0; i < 6; i++) {
        rel += name + std::to_string(i) + "/";
        folder(rel);
        file(rel + "p");
    }
    std::vector<WmxEntry> entries;
    size_t base;
    ASSERT_EQ(load_wmx(entries, &base), 0);
    ASSERT_FALSE(entries.empty());
    // The limit is inclusive: the scan drops a path only when it is longer than WMX_PATH_MAX.
    for (const WmxEntry &e : entries) EXPECT_LE(e.path.size(), (size_t)WMX_PATH_MAX);
    // Six folders with one program each make 12 entries; fewer shows that some were dropped.
    EXPECT_LT(entries.size(), 12u);
}

// Loads a good list first and then removes the directory. The failed second load has to leave both
// the entries and the base length as they were, so a caller can go on using the old list.
TEST_F(WmxTree, MissingDirectoryKeepsTheLastList) {
    file("keep");
    std::vector<WmxEntry> entries;
    size_t base = 0;
    ASSERT_EQ(load_wmx(entries, &base), 0);
    ASSERT_EQ(system(("rm -rf '" + wmx + "'").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_wmx(entries, &base), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zusm: load_wmx stat " + wmx + ": No such file or directory\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, wmx + "keep");
    EXPECT_EQ(base, wmx.size());
}

// Leading slashes are dropped, however many, and a program gets '~' in front of its last component
// only. The leading "." of a relative path is no slash and stays.
TEST(WmxSortKey, Table) {
    struct {
        const char *path;
        bool folder;
        const char *key;
    } rows[] = {
        {"/home/u/.wmx/Games", true, "home/u/.wmx/Games"},
        {"/home/u/.wmx/Games/Chess", false, "home/u/.wmx/Games/~Chess"},
        {"//h/.wmx/calc", false, "h/.wmx/~calc"},
        {"./.wmx/x", false, "./.wmx/~x"},
    };
    for (const auto &r : rows) EXPECT_EQ(wmx_sort_key(r.path, r.folder), r.key) << r.path;
}

// Outside the two cases where a whole-key comparison breaks the nesting (a
// sibling name that goes on with a character below '/', and names equal but
// for case), the order is exactly strcasecmp of the sort keys.
TEST(CompareEntries, AgreesWithStrcasecmpOfTheKeys) {
    struct {
        const char *a;
        bool a_folder;
        const char *b;
        bool b_folder;
    } rows[] = {
        {"/h/.wmx/calc", false, "/h/.wmx/Term", false},
        {"/h/.wmx/Games", true, "/h/.wmx/calc", false}, // folders first
        {"/h/.wmx/Games", true, "/h/.wmx/Games/Chess", false},
        {"/h/.wmx/Games/Board", true, "/h/.wmx/Games/cards", false},
        {"/h/.wmx/Games/cards", false, "/h/.wmx/Games/Chess", false},
        {"/h/.wmx/Games/Board/go", false, "/h/.wmx/Games/cards", false},
        {"/h/.wmx/Games/Chess", false, "/h/.wmx/Games0", true}, // '0' > '/'
        {"/h/.wmx/Games/Chess", false, "/h/.wmx/GamesX", false},
        {"/h/.wmx/zeta", true, "/h/.wmx/~old", true}, // '~' > letters
        {"/h/.wmx/abc", false, "/h/.wmx/abd", false},
        {"/h/.wmx/A", true, "/h/.wmx/b/~x", false},
        {"/h/.wmx/caf\xc3\xa9", false, "/h/.wmx/Term", false},
    };
    // strcasecmp and strcmp promise only the sign of their result, so magnitudes must not be
    // compared.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto &r : rows) {
        // The depth is a plain 0 here because compare_entries looks at nothing but the keys.
        WmxEntry a{0, r.a_folder, r.a, wmx_sort_key(r.a, r.a_folder)};
        WmxEntry b{0, r.b_folder, r.b, wmx_sort_key(r.b, r.b_folder)};
        int want = sign(strcasecmp(a.key.c_str(), b.key.c_str()));
        // Keys equal but for case belong to the exceptions checked further down; such a row would
        // have no sign to compare.
        ASSERT_NE(want, 0) << r.a;
        EXPECT_EQ(sign(compare_entries(a, b)), want) << r.a << " vs " << r.b;
        // std::sort needs a consistent order, so swapping the arguments has to flip the sign.
        EXPECT_EQ(sign(compare_entries(b, a)), -want) << r.b << " vs " << r.a;
    }
    // The nesting cases: a folder's contents stay with it.
    WmxEntry games{0, true, "/h/.wmx/Games", wmx_sort_key("/h/.wmx/Games", true)};
    WmxEntry chess{1, false, "/h/.wmx/Games/Chess", wmx_sort_key("/h/.wmx/Games/Chess", false)};
    // A space sorts below '/', so comparing whole keys would put "Games 2" between "Games" and
    // "Games/~Chess". By components, "Games" is compared with "Games 2" and comes first together
    // with its contents.
    WmxEntry games2{0, true, "/h/.wmx/Games 2", wmx_sort_key("/h/.wmx/Games 2", true)};
    // Ignoring case in the whole key would put "a/~b" before "A/~z" and mix the contents of the
    // two folders. The byte-wise tie-break settles it at "A" against "a", before the program names
    // are reached.
    WmxEntry upper{1, false, "/h/.wmx/A/z", wmx_sort_key("/h/.wmx/A/z", false)};
    WmxEntry lower{1, false, "/h/.wmx/a/b", wmx_sort_key("/h/.wmx/a/b", false)};
    EXPECT_LT(compare_entries(games, games2), 0);
    EXPECT_LT(compare_entries(chess, games2), 0);
    EXPECT_LT(compare_entries(upper, lower), 0); // "A" before "a", byte-wise
}

// Menu items from a list of entries.
struct MenuFixture {
    std::vector<WmxEntry> entries;
    // A deque does not move its strings when it grows at the end, so pointers to their text stay
    // valid.
    std::deque<std::string> labels;
    Fl_Menu_Item items[256];
    // Entries keep the order of the calls, as nothing sorts them here; a test has to add a
    // folder's contents right after the folder.
    void add(int depth, bool folder, const std::string &rel) {
        std::string path = "/h/.wmx/" + rel;
        entries.push_back({depth, folder, path, wmx_sort_key(path, folder)});
    }
    int build(int capacity) {
        // 8 is the length of "/h/.wmx/", the prefix that add puts before each relative name.
        return build_program_items(entries, 8, items, capacity, labels, launch);
    }
    // "label" for an item, "[label" for a submenu, "]" for a terminator.
    std::vector<std::string> shape(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; i++) {
            const Fl_Menu_Item &m = items[i];
            // In an FLTK menu array an item without text ends the current submenu, so it has to be
            // tested before text is used.
            if (!m.text)
                out.push_back("]");
            else if (m.flags & FL_SUBMENU)
                out.push_back(std::string("[") + m.text);
            else
                out.push_back(m.text);
        }
        return out;
    }
    // Does nothing; it only supplies an address that can be recognised in the finished items.
    static void launch(Fl_Widget *, void *) {}
};

// After "x" two levels end at once, which takes two terminators in a row before "calc". "&" marks
// a shortcut in FLTK labels, so a literal one has to be doubled.
TEST(ProgramItems, NestsFoldersAndClosesEveryLevel) {
    MenuFixture f;
    f.add(0, true, "Games");
    f.add(1, true, "Games/Board");
    f.add(2, false, "Games/Board/go");
    f.add(1, false, "Games/cards");
    f.add(1, false, "Games/Chess");
    f.add(0, true, "Empty");
    f.add(0, true, "A & B");
    f.add(1, true, "A & B/Deep");
    f.add(2, false, "A & B/Deep/x");
    f.add(0, false, "calc");
    f.add(0, false, "Term");
    int n = f.build(255);
    std::vector<std::string> expected = {"[Games", "[Board", "go",    "]",       "cards",
                                         "Chess",  "]",      "Empty", "[A && B", "[Deep",
                                         "x",      "]",      "]",     "calc",    "Term"};
    EXPECT_EQ(f.shape(n), expected);
    // An empty folder is an item that launches the folder's path.
    EXPECT_STREQ(static_cast<const char *>(f.items[7].user_data()), "/h/.wmx/Empty");
    EXPECT_EQ(f.items[7].callback(), MenuFixture::launch);
    EXPECT_STREQ(static_cast<const char *>(f.items[14].user_data()), "/h/.wmx/Term");
    EXPECT_EQ(f.items[0].labelsize_, 10);
    // The divider goes below the last folder that opens a submenu.
    EXPECT_EQ(mark_last_folder_divider(f.items, n), 9);
    EXPECT_EQ(f.items[9].flags, FL_SUBMENU | FL_MENU_DIVIDER);
}

// Builds 20 folders of 13 entries each. Complete, each folder takes 15 items with its two
// terminators, 300 in all, so every capacity below cuts the menu short somewhere.
TEST(ProgramItems, NeverWritesPastCapacity) {
    MenuFixture f;
    for (int g = 0; g < 20; g++) {
        std::string folder = "F" + std::to_string(g);
        f.add(0, true, folder);
        f.add(1, true, folder + "/sub");
        for (int p = 0; p < 10; p++) f.add(2, false, folder + "/sub/p" + std::to_string(p));
        f.add(1, false, folder + "/last");
    }
    // Capacities up to 5 end inside the first folder's submenu, and 17 ends two items into the
    // second folder (15 + 2).
    for (int capacity : {0, 1, 2, 3, 4, 5, 17, 100, 255}) {
        memset(f.items, 0xff, sizeof f.items); // catch writes past the end
        int n = f.build(capacity);
        ASSERT_LE(n, capacity);
        // From n on the 0xff fill must still stand, so an item written beyond the returned count
        // is noticed even within the capacity.
        for (int i = n; i < 256; i++)
            ASSERT_EQ(reinterpret_cast<unsigned char *>(&f.items[i])[0], 0xff)
                << "capacity " << capacity;
        // Tracks the nesting: it must not drop below 0, which would be a terminator without a
        // submenu, and must end at 0, so that a menu cut short still closes each level it opened.
        int open = 0;
        for (int i = 0; i < n; i++) {
            if (!f.items[i].text)
                open--;
            else if (f.items[i].flags & FL_SUBMENU)
                open++;
            ASSERT_GE(open, 0);
        }
        EXPECT_EQ(open, 0) << "capacity " << capacity;
    }
}

} // namespace
