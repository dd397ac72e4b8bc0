// sgf_test.cpp - SGF files: exact bytes written, a table of reader inputs with the trees
// expected, saving with default names, backups and failures, deep records,
// and our files loaded by GNU Go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <sstream>
#include <set>
#include <vector>

#include "board.h"
#include "game_info.h"
#include "game_node.h"
#include "go_window.h"
#include "gtp_client.h"
#include "test_support.h"
#include "test_util.h"

namespace {

// Holds one parse for the length of a scope: the constructor reads the text, and the destructor
// frees the tree that the reader handed over. On failure res.root is null, tree stays empty and
// res.error has the message. size, komi and half are the values the reader falls back on when the
// record gives none it can use.
struct Parsed {
    GameInfo info{"x.sgf"};
    SgfResult res;
    std::string tree;
    Parsed(const std::string &text, int size = 19, int komi = 0, int half = 1) {
        res = info.parse(text.data(), text.size(), size, komi, half);
        if (res.root) tree = tree_string(res.root);
    }
    ~Parsed() { GameNode::destroy_tree(res.root); }
};

} // namespace

// Compares the whole text, so a change in a single line break shows up. Points are letters counted
// from 'a': x 15, y 3 becomes pd. The pass is stored with coordinates 0,0, yet its RESULT_PASS
// makes it B[] and not B[aa]. A comment sits between line breaks of its own, and the next
// semicolon follows its bracket directly.
TEST(SgfWriter, BytesAsTheDeviceWritesThem) {
    GameInfo info("");
    info.set(19, 2, 6, 1);
    GameNode root(-1, -1, 0, 1, nullptr, nullptr);
    GameNode *a = root.append_move(15, 3, 0, 1, nullptr);
    GameNode *b = a->append_move(3, 15, 1, 1, "a]b");
    b->append_move(0, 0, 0, RESULT_PASS, nullptr);
    int xs[2] = {15, 3}, ys[2] = {3, 15};
    EXPECT_EQ(info.sgf_text(&root, xs, ys, 2001, 3, 7),
              "(;GM[1]FF[3]RU[Chinese]\nSZ[19]HA[2]KM[6.5]\nPW[White]\nPB[Black]\n"
              "GN[White (W) vs. Black(B)]\nDT[2001-3-7]\nSY[Kifuban 0.98e]\nAB[pd][dp]\n"
              ";B[pd]\n;W[dp]C[\na\\]b\n];B[]\n)\n");
    // The root lives on the stack, so only its children are handed to destroy_tree.
    GameNode::destroy_tree(root.first_child);
}

// Parentheses appear where a node has several children; W[dd], the only child of B[cc], follows it
// without any. The two characters with a meaning inside a value, ] and \, each get a backslash. A
// komi without the half point is written KM[7], not 7.0.
TEST(SgfWriter, VariationsKomiAndEscapedNames) {
    GameInfo info("");
    info.set(9, 0, 7, 0);
    info.white_name = "Wh]te\\";
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *a = root.append_move(2, 2, 0, 1, nullptr);
    root.append_move(6, 6, 0, 1, nullptr);
    a->append_move(3, 3, 1, 1, nullptr);
    std::string t = info.sgf_text(&root, nullptr, nullptr, 2024, 12, 31);
    EXPECT_NE(t.find("SZ[9]HA[0]KM[7]\nPW[Wh\\]te\\\\]\n"), std::string::npos) << t;
    EXPECT_NE(t.find("SY[Kifuban 0.98e]\n(;B[cc]\n;W[dd]\n)\n(;B[gg]\n)\n)\n"), std::string::npos)
        << t;
    // And it reads back the same.
    Parsed p(t);
    // The file does not record which variation was selected. Appending (6,6) left root.selected at
    // 1, but the tree read back selects child 0, because the reader picks the longest line: two
    // moves against one.
    EXPECT_EQ(p.tree, "(*B[cc]W[dd])(B[gg])");
    EXPECT_EQ(p.info.white_name, "Wh]te\\");
    EXPECT_EQ(p.res.komi, 7);
    EXPECT_EQ(p.res.half_point, 0);
    GameNode::destroy_tree(root.first_child);
}

TEST(SgfReader, Table) {
    // Rows are read with size 19, komi 0 and half 1 as defaults, so those numbers come back where
    // SZ or KM is absent or unusable. handicap is the number of stones kept, not the HA value: in
    // HA[2]AB[pp][cc]SZ[9] the point pp is column 15, off a 9-line board, which leaves 1. It stops
    // at 9 even for HA[12] with ten stones, and is 0 when AB comes before HA.
    struct Case {
        const char *name, *text, *tree;
        int size, handicap, komi, half;
    } cases[] = {
        {"passes", "(;SZ[19];B[pd];W[];B[tt];W[dp])", "B[pd]W[]B[]W[dp]", 19, 0, 0, 1},
        {"tt on 9 lines is off the board", "(;SZ[9];B[tt])", "B[]", 9, 0, 0, 1},
        {"comment escapes", "(;GM[1];B[aa]C[\na\\]b\\\\c\n])", "B[aa]{a]b\\c}", 19, 0, 0, 1},
        {"foreign comment keeps its last character", "(;GM[1];B[aa]C[hello])", "B[aa]{hello}", 19,
         0, 0, 1},
        {"later comment replaces", "(;GM[1];B[aa]C[one]C[two])", "B[aa]{two}", 19, 0, 0, 1},
        {"lower-case properties", "(;gm[1];b[aa];w[bb])", "B[aa]W[bb]", 19, 0, 0, 1},
        {"variations after the header", "(;SZ[9](;B[cc];W[dd])(;B[ee]))", "(*B[cc]W[dd])(B[ee])", 9,
         0, 0, 1},
        {"longest line selected", "(;SZ[9](;B[cc])(;B[ee];W[ff]))", "(B[cc])(*B[ee]W[ff])", 9, 0, 0,
         1},
        {"nested variations", "(;GM[1];B[aa](;W[bb](;B[cc])(;B[dd];W[ee]))(;W[ff]))",
         "B[aa](*W[bb](B[cc])(*B[dd]W[ee]))(W[ff])", 19, 0, 0, 1},
        {"node without a move is read past", "(;SZ[9];B[cc];PL[W]C[x];W[dd];B[ee])",
         "B[cc]W[dd]B[ee]", 9, 0, 0, 1},
        {"move after other properties", "(;SZ[9];BL[30]B[cc];WL[20]OW[3]W[dd])", "B[cc]W[dd]", 9, 0,
         0, 1},
        {"handicap then stones", "(;HA[2]AB[dp][pd];W[dd])", "W[dd]", 19, 2, 0, 1},
        {"stones before handicap", "(;AB[dp][pd]HA[2];W[dd])", "W[dd]", 19, 0, 0, 1},
        {"handicap clamped, count is what was read",
         "(;HA[12]AB[aa][bb][cc][dd][ee][ff][gg][hh][ii][jj]KM[0.5];W[dd])", "W[dd]", 19, 9, 0, 1},
        {"stone off a board sized after it", "(;HA[2]AB[pp][cc]SZ[9];W[dd])", "W[dd]", 9, 1, 0, 1},
        {"stone off the board skipped", "(;SZ[9]HA[2]AB[zz][cc];W[dd])", "W[dd]", 9, 1, 0, 1},
        {"size above 19", "(;SZ[25];B[aa])", "B[aa]", 19, 0, 0, 1},
        {"size 0", "(;SZ[0];B[aa])", "B[aa]", 19, 0, 0, 1},
        {"size not a number", "(;SZ[1x];B[aa])", "B[aa]", 19, 0, 0, 1},
        {"size 13", "(;SZ[13];B[mm])", "B[mm]", 13, 0, 0, 1},
        {"komi 6.5", "(;KM[6.5])", "", 19, 0, 6, 1},
        {"komi 7", "(;KM[7])", "", 19, 0, 7, 0},
        {"komi 5.0", "(;KM[5.0])", "", 19, 0, 5, 0},
        {"komi 0.5", "(;KM[0.5])", "", 19, 0, 0, 1},
        {"komi not a number keeps the default", "(;KM[abc])", "", 19, 0, 0, 1},
        {"negative komi keeps the default", "(;KM[-3])", "", 19, 0, 0, 1},
        {"komi of two digits keeps the default", "(;KM[15])", "", 19, 0, 0, 1},
        {"header only", "(;GM[1]FF[3])", "", 19, 0, 0, 1},
        {"node without move at the end", "(;GM[1];", "", 19, 0, 0, 1},
    };
    // The last row ends without a closing parenthesis and is still accepted, because no move has
    // been read yet. With a move before the open end, as in "(;GM[1];B[cc]" in MalformedFiles, the
    // same omission is an error.
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.text);
        // ASSERT returns from the whole test, so a row that does not parse also keeps the rows
        // after it from running.
        ASSERT_NE(p.res.root, nullptr) << p.res.error;
        EXPECT_EQ(p.tree, c.tree);
        EXPECT_EQ(p.res.size, c.size);
        EXPECT_EQ(p.res.handicap, c.handicap);
        EXPECT_EQ(p.res.komi, c.komi);
        EXPECT_EQ(p.res.half_point, c.half);
    }
}

TEST(SgfReader, HandicapStonesAndNames) {
    // HA[2] covers the first two AB points. zz is off the board and dropped, cc is kept as (2,2),
    // and gg lies beyond the two, so one stone remains and it moves up to index 0.
    Parsed p("(;SZ[9]HA[2]AB[zz][cc][gg]PW[Mr White]PB[B\\]b]GN[a b];W[dd])");
    ASSERT_NE(p.res.root, nullptr);
    EXPECT_EQ(p.res.handicap, 1);
    EXPECT_EQ(p.res.xs[0], 2);
    EXPECT_EQ(p.res.ys[0], 2);
    EXPECT_EQ(p.info.white_name, "Mr White");
    EXPECT_EQ(p.info.black_name, "B]b");
    EXPECT_EQ(p.info.game_name, "a b");
}

TEST(SgfReader, LongNamesAreCutAndSkipped) {
    std::string longname(200, 'n');
    // The part of a name past the 79 characters kept must still be consumed up to its closing
    // bracket. Otherwise the rest of the first name would hide KM[3], and the "(;)" in the tail of
    // the second would be taken for tree structure.
    Parsed p("(;PW[" + longname + "]KM[3]PB[" + longname + "(;)]SZ[9];B[cc])");
    ASSERT_NE(p.res.root, nullptr) << p.res.error;
    EXPECT_EQ(p.info.white_name, std::string(79, 'n'));
    EXPECT_EQ(p.res.komi, 3);
    EXPECT_EQ(p.res.size, 9);
    EXPECT_EQ(p.tree, "B[cc]");
}

TEST(SgfReader, MalformedFiles) {
    struct {
        const char *text, *error;
    } cases[] = {
        {"", "End of File reached unexpectedly!\n"},
        {"(;GM[1];B[cc]", "End of File reached unexpectedly!\n"},
        {"(;GM[1];B[cc](;W[dd]", "End of File reached unexpectedly!\n"},
        {"(;PW[abc", "Bad input file!\n"},
        {"(;KM 5)", "KM without value for komi in input file!\n"},
        {"(;HA[3]AB[dd]PB[x];W[pp])", "HA <-> AB conflict in input file!\n"},
        {"(;HA[2]AB[dd]\n;W[pp])", "HA <-> AB conflict in input file!\n"},
        {"(;B[cc]C[unterminated", "End of File reached unexpectedly!\n"},
        {"(;SZ[9];B[aa];W[b", "End of File reached unexpectedly!\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p(c.text);
        EXPECT_EQ(p.res.root, nullptr);
        ASSERT_NE(p.res.error, nullptr);
        EXPECT_STREQ(p.res.error, c.error);
    }
}

TEST(SgfReader, DeepAndWideRecordsStayOffTheStack) {
    // 200000 moves in one line and 20000 nested variations.
    std::string t = "(;SZ[19]";
    // Even indices add black moves, so the record starts with B[bb] and ends with W[aa].
    for (int i = 0; i < 200000; i++) t += i % 2 ? ";W[aa]" : ";B[bb]";
    t += ")";
    {
        Parsed p(t);
        ASSERT_NE(p.res.root, nullptr);
        GameInfo info("");
        std::string out = info.sgf_text(p.res.root, nullptr, nullptr, 2000, 1, 1);
        // The tail is two moves of 7 bytes and the closing ")\n" of 2 bytes, 16 in all.
        EXPECT_EQ(out.compare(out.size() - 16, 16, ";B[bb]\n;W[aa]\n)\n"), 0);
        // Each move takes 7 bytes with its line break, so from the first move to the end there are
        // 1,400,002 bytes; a lost or doubled move would change that.
        EXPECT_EQ(out.size() - out.find(";B[bb]"), 200000 * 7 + 2u);
    }
    std::string v = "(;SZ[19]";
    // Each turn opens a B[aa] that has W[bb] as its first variation and leaves its own parenthesis
    // open, so the next B[aa] nests inside it as the second variation. The following loop closes
    // all 20000.
    for (int i = 0; i < 20000; i++) v += "(;B[aa](;W[bb])";
    for (int i = 0; i < 20000; i++) v += ")";
    v += ")";
    Parsed q(v);
    ASSERT_NE(q.res.root, nullptr) << q.res.error;
    int depth = 0;
    // selected_child follows the longest line, which at each fork is the nested B[aa] and not the
    // one-move W[bb].
    for (GameNode *n = q.res.root; n->first_child; n = n->selected_child()) depth++;
    EXPECT_EQ(depth, 20001); // every B[aa] down the line, then the last W[bb]
    GameInfo info("");
    std::string out = info.sgf_text(q.res.root, nullptr, nullptr, 2000, 1, 1);
    Parsed again(out);
    ASSERT_NE(again.res.root, nullptr);
    // Lengths are compared, so a mismatch prints two numbers and not two very long strings.
    EXPECT_EQ(again.tree.size(), q.tree.size());
}

TEST(SgfRoundTrip, CommentsAndVariationsSurvive) {
    GameInfo info("");
    info.set(13, 0, 0, 1);
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *a = root.append_move(3, 3, 0, 1, "x]y\\z\nsecond line");
    GameNode *b = a->append_move(4, 4, 1, 1, nullptr);
    a->append_move(0, 0, 1, RESULT_PASS, "passed\n");
    // Appending the pass moved the selection to child 1. It goes back to 0 because the reader will
    // select the longest line, W[ee] B[mm], and the text taken before writing has to carry its '*'
    // at the same place.
    a->selected = 0;
    b->append_move(12, 12, 0, 1, nullptr);
    std::string before = tree_string(&root);
    // The writer puts line breaks of its own around a comment. The pass comment already ends in a
    // newline, which has to survive next to the added one.
    std::string t = info.sgf_text(&root, nullptr, nullptr, 2024, 1, 2);
    Parsed p(t, 19);
    EXPECT_EQ(p.tree, before);
    EXPECT_EQ(p.res.size, 13);
    GameNode::destroy_tree(root.first_child);
}

// A record written by another program loses nothing through a load and a
// save: names keep their blanks, the root comment and every root property
// the recorder does not use come back as they were, and later games of the
// file follow ours.
TEST(SgfRoundTrip, ForeignRecordKeepsWhatTheRecorderDoesNotUse) {
    // The properties include a value list with an escaped bracket, LB[dd:A][pp:B\]], and a line
    // break between two of them. In the saved text each property comes out on a line of its own
    // with its values untouched.
    const std::string root_props =
        "CA[UTF-8]AP[CGoban:3]RE[B+Resign]\nBR[9d]WR[9p]LB[dd:A][pp:B\\]]TR[jj]MN[1]"
        "EV[Match \\] 1]";
    const std::string file = "(;GM[1]FF[4]" + root_props +
                             "RU[Japanese]SZ[19]KM[6.5]PW[Lee Sedol]PB[Ke  Jie]DT[2016-03-09]"
                             "C[Game one\nof five]\n;B[pd];W[dp]C[reply])\n"
                             "(;GM[1]SZ[19];B[aa])\n(;GM[1];W[bb])\n";
    Parsed p(file);
    ASSERT_NE(p.res.root, nullptr) << p.res.error;
    EXPECT_EQ(p.info.white_name, "Lee Sedol");
    EXPECT_EQ(p.info.black_name, "Ke  Jie");
    // No GN: the game is named after its players, not "White" and "Black".
    EXPECT_EQ(p.info.game_name, "Lee Sedol (W) vs. Ke  Jie(B)");
    ASSERT_NE(p.res.root->comment, nullptr);
    EXPECT_STREQ(p.res.root->comment, "Game one\nof five");
    // sgf_text has no parameters for size, handicap and komi, so the values the reader returned go
    // into info first.
    p.info.set(p.res.size, p.res.handicap, p.res.komi, p.res.half_point);
    std::string saved = p.info.sgf_text(p.res.root, nullptr, nullptr, 2030, 1, 1);
    // Properties the recorder handles are written in its own order and form: FF[4] becomes FF[3]
    // and HA[0] is added. RU and DT keep the record's values, so the 2030 date passed above does
    // not appear. The root comment comes next, then the unused properties, and the other games
    // follow after our closing parenthesis.
    EXPECT_EQ(saved, "(;GM[1]FF[3]RU[Japanese]\nSZ[19]HA[0]KM[6.5]\nPW[Lee Sedol]\nPB[Ke  Jie]\n"
                     "GN[Lee Sedol (W) vs. Ke  Jie(B)]\nDT[2016-03-09]\nSY[Kifuban 0.98e]\n"
                     "C[\nGame one\nof five\n]\n"
                     "CA[UTF-8]\nAP[CGoban:3]\nRE[B+Resign]\nBR[9d]\nWR[9p]\nLB[dd:A][pp:B\\]]\n"
                     "TR[jj]\nMN[1]\nEV[Match \\] 1]\n"
                     ";B[pd]\n;W[dp]C[\nreply\n])\n"
                     "(;GM[1]SZ[19];B[aa])\n(;GM[1];W[bb])\n");
    // Our own file reads back to the same file.
    Parsed again(saved);
    ASSERT_NE(again.res.root, nullptr) << again.res.error;
    again.info.set(again.res.size, again.res.handicap, again.res.komi, again.res.half_point);
    // A different date is passed, and the text is still the same, because DT[2016-03-09] was read
    // from the file.
    EXPECT_EQ(again.info.sgf_text(again.res.root, nullptr, nullptr, 2031, 2, 2), saved);
    EXPECT_EQ(again.tree, p.tree);
}

// Files from elsewhere with root properties the recorder keeps: each loads
// again after a save, to the same game. Their names hold letters of the
// recorder's own properties, read or passed over depending on what comes
// before them.
TEST(SgfRoundTrip, KeptRootPropertiesReadTheSameAfterASave) {
    std::vector<std::string> texts;
    for (const char *name :
         {"kept-after-quote", "kept-ab-letters", "kept-after-digit", "kept-komi-letters"}) {
        texts.push_back(read_file(std::string(KIFUBAN_FIXTURES "/") + name + ".sgf"));
        ASSERT_FALSE(texts.back().empty()) << name;
    }
    // Read as the recorder's own on the first load, then overridden.
    texts.push_back("(;GM[1]SZ[9]ScKM[5]KM[6.5];B[cc])");
    texts.push_back("(;GM[1]SZ[9]Gn[Other]GN[Mine];B[cc])");
    texts.push_back("(;GM[1]SZ[9]sz[5]SZ[9]HA[2]AB[cc][gg]Ha[3];W[ee])");
    for (const std::string &t : texts) {
        SCOPED_TRACE(t);
        Parsed p(t);
        ASSERT_NE(p.res.root, nullptr) << p.res.error;
        EXPECT_EQ(reload_difference(t), "");
    }
}

// Names and comments that load read back the same after a save.
TEST(SgfRoundTrip, NamesAndCommentsReadTheSameAfterASave) {
    const std::string w(79, 'w'), b(79, 'b');
    const std::string texts[] = {
        "(;PW[a\\\nb];B[cc])",                 // an escaped line end in a name
        std::string("(;PB[a\0b];B[cc])", 17),  // a NUL in a name
        "(;PW[" + w + "]PB[" + b + "];B[cc])", // a game named after long names
        "(;C[\\ root];B[cc]C[\\\n x])",        // comments that start with blanks
        "(;B[cc]C[x\r];W[dd]C[\r])",           // comments that end with a CR
    };
    for (const std::string &t : texts) {
        SCOPED_TRACE(t);
        Parsed p(t);
        ASSERT_NE(p.res.root, nullptr) << p.res.error;
        EXPECT_EQ(reload_difference(t), "");
    }
}

// The recorder's own default names survive a save and a load.
TEST(SgfRoundTrip, DefaultNamesStayTheSame) {
    GameInfo info("");
    info.set(9, 0, 6, 1);
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    root.append_move(2, 2, 0, 1, nullptr);
    std::string t = info.sgf_text(&root, nullptr, nullptr, 2024, 5, 6);
    Parsed p(t);
    EXPECT_EQ(p.info.game_name, "White (W) vs. Black(B)");
    EXPECT_EQ(p.info.white_name, "White");
    // What the recorder writes into the root, SY included, must not be taken for a foreign
    // property, or it would be added again with each load and save.
    EXPECT_EQ(p.info.root_props, "");
    EXPECT_EQ(p.info.other_games, "");
    EXPECT_EQ(p.res.root->comment, nullptr);
    p.info.set(9, 0, 6, 1);
    EXPECT_EQ(p.info.sgf_text(p.res.root, nullptr, nullptr, 2024, 5, 6), t);
    GameNode::destroy_tree(root.first_child);
}

// ---- saving ----

class SaveTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        getcwd(old, sizeof old);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // This counter is a global that saves count down, so it is reset here; otherwise the saves
        // of one test would shift the backup of the next.
        backup_countdown = 3;
        root = new GameNode(-1, -1, 1, 1, nullptr, nullptr);
        root->append_move(3, 3, 0, 1, nullptr);
    }
    void TearDown() override {
        GameNode::destroy_tree(root);
        // Goes back to the old directory before the base class tears down the temporary one.
        chdir(old);
        TempDirTest::TearDown();
    }
    char old[4096];
    GameNode *root;
};

// save returns 1 when the file was written, 0 when it wants a confirmation first and -1 on
// failure; its second argument is that confirmation. Creating the default file leaves file_name
// empty. The next save finds the file there, stores its name and returns 0, and only the confirmed
// call replaces it.
TEST_F(SaveTest, DefaultFileCreatedThenFoundAgain) {
    mkdir("gogames", 0755);
    GameInfo info("");
    EXPECT_EQ(info.save(root, 0, nullptr, nullptr), 1);
    EXPECT_EQ(info.file_name, "");
    EXPECT_NE(read_file("gogames/kifuban.sgf").find(";B[dd]\n)\n"), std::string::npos);
    EXPECT_EQ(info.save(root, 0, nullptr, nullptr), 0);
    EXPECT_EQ(info.file_name, "gogames/kifuban.sgf");
    root->first_child->append_move(4, 4, 1, 1, nullptr);
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    EXPECT_NE(read_file("gogames/kifuban.sgf").find(";W[ee]"), std::string::npos);
}

// From 3 the counter runs 2, 1, 0 over three saves; the third makes the copy and sets it back to
// 3. The copy equals the new file, so game.sgf~ holds the record just saved and not the one before
// it.
TEST_F(SaveTest, EveryThirdConfirmedSaveLeavesABackup) {
    GameInfo info("game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    EXPECT_NE(access("game.sgf~", F_OK), 0);
    root->first_child->set_comment("third");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    EXPECT_EQ(read_file("game.sgf~"), read_file("game.sgf"));
    EXPECT_EQ(backup_countdown, 3);
    // An unconfirmed save counts down but makes no copy.
    backup_countdown = 1;
    root->first_child->set_comment("fourth");
    // With a file name of its own, a record replaces its existing file without asking, so even
    // this unconfirmed save returns 1. The counter goes from 1 to 0 and stays there, since only a
    // copy resets it.
    EXPECT_EQ(info.save(root, 0, nullptr, nullptr), 1);
    EXPECT_EQ(read_file("game.sgf~").find("fourth"), std::string::npos);
    EXPECT_EQ(backup_countdown, 0);
}

TEST_F(SaveTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    // A directory in the way: the write succeeds, the rename cannot.
    mkdir("game.sgf", 0755);
    GameInfo info("game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), -1);
    struct stat st;
    ASSERT_EQ(stat("game.sgf", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // No temporary file is left behind.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 1"), 0);
}

TEST_F(SaveTest, NoWritablePlaceIsReportedNotFatal) {
    // The working directory is gone, so neither the own file nor the
    // relative defaults can be created; /home/default is not ours to touch
    // and does not exist here.
    if (access("/home/default", F_OK) == 0) GTEST_SKIP() << "/home/default exists";
    // The process enters sub and then removes it, so its working directory no longer has a place
    // in the file system and new relative files cannot be created.
    mkdir("sub", 0755);
    ASSERT_EQ(chdir("sub"), 0);
    rmdir((dir + "/sub").c_str());
    GameInfo info("missing/game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), -1);
    chdir(dir.c_str());
}

TEST_F(SaveTest, KeepsPermissionsOfTheOldFile) {
    FILE *f = fopen("game.sgf", "w");
    fputs("old", f);
    fclose(f);
    // chmod sets the mode exactly, whatever the umask. The save puts a new file in the old one's
    // place, so the mode has to be carried over to it.
    chmod("game.sgf", 0640);
    GameInfo info("game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    struct stat st;
    stat("game.sgf", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SaveTest, SavingThroughALinkUpdatesItsTarget) {
    mkdir("games", 0755);
    FILE *f = fopen("games/real.sgf", "w");
    fputs("old", f);
    fclose(f);
    ASSERT_EQ(symlink("games/real.sgf", "game.sgf"), 0);
    GameInfo info("game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A rename straight onto game.sgf
    // would replace the link by a plain file and leave games/real.sgf with "old".
    ASSERT_EQ(lstat("game.sgf", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(read_file("games/real.sgf").find(";B[dd]"), std::string::npos);
}

// A save killed between creating its temporary file and renaming it leaves
// the file behind; the next save removes those of writers that are gone.
TEST_F(SaveTest, TemporariesOfKilledSavesAreRemoved) {
    // The child ends at once through _exit, which skips the exit handlers it inherited from the
    // test program. After waitpid has collected it, its number belongs to no running process.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // A temporary is named by a dot, the target's name, the writer's process number and a random
    // ending. The parent of this test stands in for a writer that is still running. The third name
    // has a dead writer but another target, so saving game.sgf must leave it alone.
    const std::string stale = ".game.sgf." + std::to_string(dead) + ".a1B2c3",
                      live = ".game.sgf." + std::to_string(getppid()) + ".d4E5f6",
                      other = ".other.sgf." + std::to_string(dead) + ".g7H8i9";
    for (const std::string &f : {stale, live, other}) {
        FILE *fp = fopen(f.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        fputs("(;half a record", fp);
        fclose(fp);
    }
    GameInfo info("game.sgf");
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    EXPECT_NE(access(stale.c_str(), F_OK), 0) << "the dead writer's file stayed";
    EXPECT_EQ(access(live.c_str(), F_OK), 0) << "a running writer's file went";
    EXPECT_EQ(access(other.c_str(), F_OK), 0) << "another file's temporary went";
    EXPECT_NE(read_file("game.sgf").find(";B[dd]"), std::string::npos);
}

TEST_F(SaveTest, LongFileNamesWork) {
    // The last component is at the file system's 255-byte limit.
    std::string sub(200, 'd'), path = sub + "/" + std::string(251, 'f') + ".sgf";
    mkdir(sub.c_str(), 0755);
    GameInfo info(path.c_str());
    EXPECT_EQ(info.save(root, 1, nullptr, nullptr), 1);
    int size = 19, h, komi = 0, half = 0, xs[9], ys[9];
    GameInfo back(path.c_str());
    GameNode *r = back.load(&size, &h, &komi, &half, xs, ys);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(tree_string(r), "B[dd]");
    GameNode::destroy_tree(r);
    // Nothing went to a default file instead.
    EXPECT_NE(access("kifuban.sgf", F_OK), 0);
}

// ---- GNU Go reads our files ----

class SgfAgainstGnugo : public TempDirTest {};

// Plays random moves on a Board while adding them to a record, then compares what GNU Go makes of
// the written file with that Board. The seeds give a plain 9-line game, one with two handicap
// stones and a 13-line game.
TEST_F(SgfAgainstGnugo, OurFilesLoadWithTheSameStonesCapturesAndKomi) {
    for (int seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int n = seed == 3 ? 13 : 9;
        int handicap = seed == 2 ? 2 : 0;
        GoWindow win;
        Board b(&win, 5, 7);
        b.init(n, 10, 85, 8, 1);
        int xs[2] = {n - 3, 2}, ys[2] = {2, n - 3};
        b.set_stones(xs, ys, handicap, 0, 1);
        // Each move takes the colour opposite to its parent's, so the root's colour decides who
        // starts: 0 lets White begin after handicap stones, 1 lets Black begin.
        GameNode *root = new GameNode(-1, -1, handicap ? 0 : 1, 1, nullptr, nullptr);
        GameNode *cur = root;
        std::mt19937 rng(seed);
        int prisoners[2] = {0, 0};
        for (int i = 0; i < 150; i++) {
            int colour = 1 - cur->colour;
            // Turns 36, 73, 110 and 147 are passes, so the record has some in the middle as well
            // as near the end.
            if (i % 37 == 36) {
                cur = cur->append_move(0, 0, colour, RESULT_PASS, "a pass");
                b.mark(0, 0, MARK_BLACK_PASS, 1);
                continue;
            }
            // Tries up to 50 random points. If the board refuses them all, cur stays as it is and
            // the next turn tries the same colour again, so colours still alternate in the record.
            for (int t = 0; t < 50; t++) {
                int x = (int)(rng() % n), y = (int)(rng() % n);
                int r = b.play(x, y, colour, &prisoners[colour], 1);
                if (!r) continue;
                // The side move goes into the record only and is never played on b. GNU Go follows
                // first children, so it must not see this move on its main line either.
                if (i % 20 == 5) cur->append_move((x + 1) % n, y, colour, 1, "side line");
                cur->selected = 0;
                cur = cur->append_move(x, y, colour, r, i % 10 == 0 ? "note ] \\ here" : nullptr);
                // The main line is the first child for GNU Go; keep ours there.
                if (cur->parent->first_child != cur) {
                    // append_move put the new node last among its siblings. This finds the one
                    // before it, unlinks the node and puts it in front, then points the selection
                    // at index 0.
                    GameNode *p = cur->parent, *prev = p->first_child;
                    while (prev->next_sibling != cur) prev = prev->next_sibling;
                    prev->next_sibling = cur->next_sibling;
                    cur->next_sibling = p->first_child;
                    p->first_child = cur;
                    p->selected = 0;
                }
                break;
            }
        }
        GameInfo info("");
        info.set(n, handicap, 5, 1);
        std::string path = dir + "/g" + std::to_string(seed) + ".sgf";
        ASSERT_EQ(write_file_atomic(path, info.sgf_text(root, xs, ys, 2024, 5, 6)), 0);

        GtpClient g;
        bool failed;
        g.cmd("loadsgf " + path, &failed);
        ASSERT_FALSE(failed);
        // c is the colour, 0 for Black and 1 for White. Sets are compared because the order in
        // which GNU Go lists the stones does not matter.
        for (int c = 0; c < 2; c++) {
            std::set<std::pair<int, int>> ours, theirs;
            for (int x = 0; x < n; x++)
                for (int y = 0; y < n; y++)
                    if (b.stone[x][y] && b.colour[x][y] == c) ours.insert({x, y});
            std::istringstream in(g.cmd(c ? "list_stones white" : "list_stones black"));
            std::string v;
            while (in >> v) {
                int x, y;
                if (GtpClient::parse_vertex(v, n, &x, &y)) theirs.insert({x, y});
            }
            EXPECT_EQ(ours, theirs);
        }
        // prisoners[colour] was passed to play for that side's moves, so it counts the stones
        // which that side captured, as GNU Go's captures command does.
        EXPECT_EQ(g.cmd("captures black"), std::to_string(prisoners[0]));
        EXPECT_EQ(g.cmd("captures white"), std::to_string(prisoners[1]));
        EXPECT_EQ(g.cmd("get_komi"), "5.5");
        EXPECT_EQ(g.cmd("query_boardsize"), std::to_string(n));

        // And we read back what we wrote.
        int size = 19, h = 0, komi = 0, half = 0, rx[9], ry[9];
        GameInfo back(path.c_str());
        GameNode *r2 = back.load(&size, &h, &komi, &half, rx, ry);
        ASSERT_NE(r2, nullptr);
        // The length does not depend on which child is selected, since a group of variations has
        // one '*' wherever it stands.
        EXPECT_EQ(tree_string(r2).size(), tree_string(root).size());
        EXPECT_EQ(size, n);
        EXPECT_EQ(h, handicap);
        EXPECT_EQ(komi, 5);
        EXPECT_EQ(half, 1);
        GameNode::destroy_tree(r2);
        GameNode::destroy_tree(root);
    }
}

// Mutated records: whatever the bytes, the reader stays inside its arrays
// and the board (the sanitizer build checks every access) and either
// returns a tree or an error.
TEST(SgfReader, MutatedRecordsAreReadSafely) {
    const std::string base =
        "(;GM[1]FF[3]RU[Chinese]\nSZ[9]HA[2]KM[6.5]\nPW[White]\nPB[Black]\nGN[g]\nAB[cc][gg]\n"
        "(;W[dd]C[\nnote \\] here\n];B[ee]\n(;W[ff]\n;B[]\n)\n(;W[aa]\n)\n)\n(;W[ii]\n)\n)\n";
    const char alphabet[] = "()[];\\ABCHKMPSWZabtz09.-\n ";
    // The fixed seed produces the same 3000 records on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    int trees = 0;
    for (int i = 0; i < 3000; i++) {
        std::string t = base;
        int edits = 1 + (int)(rng() % 6);
        // One to six edits, each replacing a byte, erasing up to four or inserting one. The
        // alphabet is mostly SGF punctuation and property letters, which keeps many results close
        // to valid records. Its length leaves out the final zero byte.
        for (int e = 0; e < edits; e++) {
            size_t pos = rng() % t.size();
            switch (rng() % 3) {
            case 0: t[pos] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            case 1: t.erase(pos, 1 + rng() % 4); break;
            default: t.insert(pos, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
            // An erase can empty the text, and the next edit would then take a remainder by size
            // zero.
            if (t.empty()) t = "(";
        }
        GameInfo info("x");
        SgfResult r = info.parse(t.data(), t.size(), 19, 0, 1);
        if (!r.root) {
            EXPECT_NE(r.error, nullptr);
            continue;
        }
        trees++;
        EXPECT_GE(r.size, 1);
        EXPECT_LE(r.size, 19);
        EXPECT_GE(r.handicap, 0);
        EXPECT_LE(r.handicap, 9);
        GoWindow win;
        Board b(&win, 5, 7);
        b.init(r.size, 10, 85, 8, 1);
        for (int k = 0; k < r.handicap; k++) {
            // The stones go straight into set_stones below, so each must lie on the board of the
            // size that was finally read.
            ASSERT_LT(r.xs[k], r.size);
            ASSERT_LT(r.ys[k], r.size);
        }
        b.set_stones(r.xs, r.ys, r.handicap, 0, 1);
        int black = 0, white = 0;
        // Altered records may hold moves the board refuses. That is allowed here, so the count of
        // refusals is not used; the replay and the writing after it only have to run through.
        replay_line(b, r.root, true, &black, &white);
        info.sgf_text(r.root, r.xs, r.ys, 2000, 1, 1);
        GameNode::destroy_tree(r.root);
    }
    // Guards against a reader that rejects nearly everything, which would let the loop pass
    // without testing a tree.
    EXPECT_GT(trees, 500);
}
