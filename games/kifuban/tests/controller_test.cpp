// controller_test.cpp - controller without a display: setup selectors, handicap placement, the
// komi cycle, replace mode, autosave, conflicts in loaded records and ko
// after stepping back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "board.h"
#include "game_info.h"
#include "game_node.h"
#include "go_game.h"
#include "go_window.h"
#include "test_support.h"
#include "test_util.h"
#include "top_boxes.h"

namespace {

// Each test works inside its own temporary directory, so records named by relative paths are
// written there. Games built by make() belong to the fixture and last until TearDown. All of them
// share the one win, which is a member and so outlives them.
class ControllerTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The starting directory is remembered before the chdir, because TearDown has to leave the
        // temporary directory again before the base class does its own teardown.
        getcwd(old, sizeof old);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        W = 160;
        H = 240;
    }
    void TearDown() override {
        // The games are deleted first, while relative file names still resolve inside the
        // temporary directory.
        TearDownGames();
        chdir(old);
        TempDirTest::TearDown();
    }
    void TearDownGames() {
        for (GoGame *g : games) delete g;
        games.clear();
    }
    // Builds a game the way main would, from an argument list. Without a file argc is 1, so the
    // unset arg is not counted; with one argc is 2 and the name is cut at 255 characters.
    // new_game() runs only if no record was loaded, so a named file that doesn't exist gives a
    // fresh game.
    GoGame *make(const char *file = nullptr) {
        char prog[] = "kifuban";
        char arg[256];
        char *argv[] = {prog, arg, nullptr};
        if (file) snprintf(arg, sizeof arg, "%s", file);
        GoGame *g = new GoGame(file ? 2 : 1, argv, &win);
        if (!g->has_record()) g->new_game();
        games.push_back(g);
        return g;
    }
    // Tap the panel box with this code during setup.
    void tap_code(GoGame *g, int code) {
        // hit() can change the panel it is asked about (a hit on the T box clears comment_view),
        // so each x is tried on a fresh copy and only the real tap reaches the game. The scan
        // stops before x = 145, short of the quit box at 150. FAIL leaves this helper alone; the
        // calling test goes on.
        for (int x = 0; x < 145; x++) {
            TopBoxes probe = *g->panel;
            if (probe.hit(x, 5) == code) {
                g->setup_tap(x, 5);
                return;
            }
        }
        FAIL() << "no box for code " << code;
    }
    int px(GoGame *g, int x) { return g->origin_x + x * g->spacing; }
    int py(GoGame *g, int y) { return g->origin_y + y * g->spacing; }
    void tap_point(GoGame *g, int x, int y) { g->game_tap(px(g, x), py(g, y)); }
    // Spells the komi state as text: a counter of 6 with the half point and the preset flag gives
    // "6.5*". The star matters because 0.5 occurs both as a preset and as an ordinary step of the
    // cycle.
    std::string komi(GoGame *g) {
        return std::to_string(g->white_counter) + (g->half_point ? ".5" : ".0") +
               (g->komi_preset ? "*" : "");
    }

    GoWindow win;
    std::vector<GoGame *> games;
    char old[4096];
};

} // namespace

TEST_F(ControllerTest, HandicapSelectorsAndPlacement) {
    GoGame *g = make();
    EXPECT_EQ(komi(g), "6.5*");
    // A handicap of 1 doesn't exist: one step up from 0 gives 2, and the preset komi falls from
    // 6.5 to 0.5 with it.
    tap_code(g, HIT_HANDICAP_UP);
    EXPECT_EQ(g->handicap, 2);
    EXPECT_EQ(komi(g), "0.5*");
    EXPECT_EQ(g->hx[0], 15);
    EXPECT_EQ(g->hy[0], 3);
    EXPECT_EQ(g->hx[1], 3);
    EXPECT_EQ(g->hy[1], 15);
    EXPECT_TRUE(g->board->stone[15][3] && g->board->stone[3][15]);
    for (int i = 0; i < 3; i++) tap_code(g, HIT_HANDICAP_UP);
    EXPECT_EQ(g->handicap, 5);
    // With five stones index 0 is the centre, not the corner (15,3) it held with two, so the order
    // of hx and hy depends on the handicap.
    EXPECT_EQ(g->hx[0], 9);
    EXPECT_EQ(g->hy[0], 9);
    tap_code(g, HIT_HANDICAP_UP);
    tap_code(g, HIT_HANDICAP_UP);
    EXPECT_EQ(g->handicap, 7);
    EXPECT_TRUE(g->board->stone[9][9] && g->board->stone[3][9] && g->board->stone[15][9]);
    EXPECT_FALSE(g->board->stone[9][3]);
    // Seven stones include one pair of opposite side points. Rotating moves that pair from (3,9)
    // and (15,9) to (9,3) and (9,15).
    tap_code(g, HIT_ROTATE);
    EXPECT_TRUE(g->board->stone[9][3] && g->board->stone[9][15] && !g->board->stone[3][9]);
    tap_code(g, HIT_HANDICAP_UP);
    tap_code(g, HIT_HANDICAP_UP);
    tap_code(g, HIT_HANDICAP_UP); // 9 -> 0
    EXPECT_EQ(g->handicap, 0);
    EXPECT_EQ(komi(g), "6.5*");
    tap_code(g, HIT_SIZE_UP); // 19 -> 9
    EXPECT_EQ(g->size, 9);
    EXPECT_EQ(komi(g), "0.5*");
    tap_code(g, HIT_HANDICAP_DOWN); // 0 -> 9
    EXPECT_EQ(g->handicap, 9);
    EXPECT_EQ(komi(g), "0.5*");
    // The preset at handicap 0 depends on the way there: wrapping up from 9 gives 6.5 on any size
    // tried here, while stepping down from 2 on 9 lines gives 0.5.
    tap_code(g, HIT_HANDICAP_UP); // 9 -> 0, 6.5 also on 9 lines
    EXPECT_EQ(komi(g), "6.5*");
    tap_code(g, HIT_HANDICAP_UP);
    tap_code(g, HIT_HANDICAP_DOWN); // 2 -> 0: 0.5 on 9 lines
    EXPECT_EQ(g->handicap, 0);
    EXPECT_EQ(komi(g), "0.5*");
    tap_code(g, HIT_HANDICAP_UP);
    tap_code(g, HIT_SIZE_DOWN); // 9 -> 19 resets the handicap
    EXPECT_EQ(g->size, 19);
    EXPECT_EQ(g->handicap, 0);
    EXPECT_EQ(komi(g), "6.5*");
}

TEST_F(ControllerTest, KomiCycleRunsBothWays) {
    GoGame *g = make();
    // The full cycle from the preset 6.5: after 9.5 it wraps to 0.0, and after 6.0 come the two
    // presets instead of a plain 6.5. The 21 steps end where they began.
    const char *up[] = {"7.0", "7.5", "8.0", "8.5", "9.0", "9.5",  "0.0",
                        "0.5", "1.0", "1.5", "2.0", "2.5", "3.0",  "3.5",
                        "4.0", "4.5", "5.0", "5.5", "6.0", "0.5*", "6.5*"};
    std::vector<std::string> seen = {komi(g)};
    for (auto *k : up) {
        tap_code(g, HIT_KOMI_UP);
        EXPECT_EQ(komi(g), k);
        seen.push_back(komi(g));
        // komi holds whole points only, so it is 7 for both 7.0 and 7.5.
        EXPECT_EQ(g->komi, g->white_counter);
    }
    // seen has 22 entries and the game now stands at the last, so the first step down must give
    // seen[20], "0.5*", and the final one seen[0].
    for (int i = (int)seen.size() - 2; i >= 0; i--) {
        tap_code(g, HIT_KOMI_DOWN);
        EXPECT_EQ(komi(g), seen[i]);
    }
}

TEST_F(ControllerTest, ReplaceIsNotOfferedAtTheRoot) {
    GoGame *g = make();
    g->start();
    tap_point(g, 3, 3);
    g->press_button(HIT_BACK);
    ASSERT_EQ(g->current, g->root);
    EXPECT_EQ(g->mode, MODE_V);
    // At the root the button switches between V and A and passes over R, since there is no move to
    // replace.
    g->press_button(HIT_MODE);
    EXPECT_EQ(g->mode, MODE_A);
    g->press_button(HIT_MODE);
    EXPECT_EQ(g->mode, MODE_V);
    // A tap in replace mode at the root would have rewritten the root.
    g->mode = MODE_R;
    // The mode was set by hand because the button can't reach it here. The move must be refused
    // with 0 and the root must keep x = -1, its sign of holding no move.
    EXPECT_EQ(g->play_move(5, 5, 1), 0);
    EXPECT_EQ(g->root->x, -1);
}

TEST_F(ControllerTest, PassAndCornerStoneStayApart) {
    GoGame *g = make();
    g->start();
    tap_point(g, 0, 0);
    g->press_button(HIT_BACK);
    g->press_button(HIT_PASS);
    // If the pass were taken for the stone at (0,0), the existing child would be followed and the
    // count would stay at 1.
    EXPECT_EQ(g->root->first_child->count_from(), 2);
    EXPECT_TRUE(g->current->is_pass());
}

TEST_F(ControllerTest, AutosaveFollowsChangesNotMoveCount) {
    GoGame *g = make("g.sgf"); // does not exist: new game with autosave on
    EXPECT_EQ(g->autosave, 1);
    g->start();
    tap_point(g, 3, 3);
    tap_point(g, 4, 4);
    g->autosave_check();
    // Coordinates count from a, so White's stone at (4,4) is written as ee. A successful save also
    // clears modified.
    EXPECT_NE(read_file("g.sgf").find(";W[ee]"), std::string::npos);
    EXPECT_EQ(g->modified, 0);
    // Replace the last move: same move count, a different record.
    g->press_button(HIT_MODE);
    ASSERT_EQ(g->mode, MODE_R);
    tap_point(g, 5, 5);
    EXPECT_EQ(g->move_count, 2);
    g->autosave_check();
    std::string t = read_file("g.sgf");
    // The old move must be gone as well: finding both would mean that ff was added as a variation
    // instead of replacing ee.
    EXPECT_EQ(t.find(";W[ee]"), std::string::npos) << t;
    EXPECT_NE(t.find(";W[ff]"), std::string::npos) << t;
}

TEST_F(ControllerTest, FailedAutosaveIsReportedAndTheGameGoesOn) {
    // With the working directory gone no file can be created; /home/default
    // is not ours to touch and does not exist here.
    if (access("/home/default", F_OK) == 0) GTEST_SKIP() << "/home/default exists";
    GoGame *g = make("missing/g.sgf");
    ASSERT_EQ(g->autosave, 1);
    g->start();
    mkdir("sub", 0755);
    ASSERT_EQ(chdir("sub"), 0);
    // Removing the directory the process stands in makes creating any relative file fail, even for
    // root, which file permissions would not do.
    rmdir((dir + "/sub").c_str());
    tap_point(g, 3, 3);
    testing::internal::CaptureStderr();
    g->autosave_check();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file!\n");
    // modified stays set after the failure, so the next check tries again and the file then holds
    // both moves, not just the second.
    EXPECT_EQ(g->modified, 1);
    // The next change is saved once there is a place for it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mkdir("missing", 0755);
    tap_point(g, 4, 4);
    g->autosave_check();
    EXPECT_EQ(g->modified, 0);
    EXPECT_NE(read_file("missing/g.sgf").find(";B[dd]\n;W[ee]\n"), std::string::npos);
}

TEST_F(ControllerTest, LoadedConflictStopsInReplaceMode) {
    FILE *f = fopen("c.sgf", "w");
    // The fifth move, B[dd], falls on the point White took with the second, so the record can't be
    // played through.
    fputs("(;GM[1]SZ[9];B[cc];W[dd];B[ee];W[ff];B[dd];W[gg])", f);
    fclose(f);
    GoGame *g = make("c.sgf");
    ASSERT_TRUE(g->has_record());
    EXPECT_EQ(g->size, 9);
    EXPECT_EQ(g->conflict, 1);
    EXPECT_EQ(g->mode, MODE_R);
    // The count of 5 includes the conflicting move itself; W[gg] is not played yet. Once the tap
    // has replaced move five, gg follows at (6,6) and the count becomes 6.
    EXPECT_EQ(g->move_count, 5);
    EXPECT_EQ(g->panel->conflict, 1);
    // A tap on an empty point replaces the move and the record goes on.
    tap_point(g, 7, 7);
    EXPECT_EQ(g->conflict, 0);
    EXPECT_EQ(g->move_count, 6);
    EXPECT_TRUE(g->board->stone[7][7] && g->board->colour[7][7] == 0);
    EXPECT_TRUE(g->board->stone[6][6]);
    EXPECT_EQ(g->modified, 1);
}

TEST_F(ControllerTest, RootCommentIsShownAtMoveZero) {
    FILE *f = fopen("r.sgf", "w");
    fputs("(;GM[1]SZ[9]C[A root comment long enough to need more than the four lines "
          "that the panel shows, so that its scroll box appears below.];B[cc];W[dd])",
          f);
    fclose(f);
    GoGame *g = make("r.sgf");
    ASSERT_TRUE(g->has_record());
    EXPECT_EQ(g->move_count, 2);
    EXPECT_EQ(g->panel->more_below, 0); // the last move has no comment
    // A tap on the start arrow, as the user gives it.
    int y = H - W - 5, x = 0;
    while (x < W && g->panel->hit(x, y) != HIT_START) x++;
    ASSERT_LT(x, W);
    g->game_tap(x, y);
    EXPECT_EQ(g->current, g->root);
    // Checking current alone would not show that the panel was drawn again for the root.
    EXPECT_EQ(g->panel->drawn_last, g->root);
    EXPECT_EQ(g->panel->more_below, 1);
}

TEST_F(ControllerTest, SecondTapOnAStoneStepsBackToIt) {
    GoGame *g = make();
    g->start();
    tap_point(g, 3, 3);
    tap_point(g, 4, 4);
    tap_point(g, 5, 5);
    tap_point(g, 3, 3); // pending
    EXPECT_EQ(g->move_count, 3);
    // The first tap on a stone only marks it as pending. The second goes back to the move that
    // placed it, here move 1, so moves 3 and 2 leave the board.
    tap_point(g, 3, 3);
    EXPECT_EQ(g->move_count, 1);
    EXPECT_EQ(g->current->x, 3);
    EXPECT_FALSE(g->board->stone[4][4]);
    EXPECT_EQ(g->mode, MODE_V);
}

TEST_F(ControllerTest, KoHoldsAgainAfterSteppingBack) {
    GoGame *g = make();
    tap_code(g, HIT_SIZE_UP); // 9 lines
    g->start();
    // Black and white stones around a ko at (4,4)/(5,4).
    int seq[][2] = {{3, 4}, {5, 3}, {4, 3}, {5, 5}, {4, 5}, {6, 4}, {5, 4}, {4, 4}};
    for (auto &m : seq) tap_point(g, m[0], m[1]);
    ASSERT_TRUE(g->current->result & MOVE_KO);
    tap_point(g, 8, 8);                  // black elsewhere
    g->press_button(HIT_BACK);           // back to white's ko capture
    // Black's move at (8,8) had cleared the ko point, so stepping back has to restore it from the
    // result of the capture.
    EXPECT_EQ(g->play_move(5, 4, 1), 0); // the retake is refused again
    EXPECT_FALSE(g->board->stone[5][4]);
}

TEST_F(ControllerTest, TwoArgumentsStartANewGame) {
    char prog[] = "kifuban", a[] = "a.sgf", b[] = "b.sgf";
    char *argv[] = {prog, a, b, nullptr};
    // This game lives on the stack and is not in games, so TearDown doesn't delete it.
    GoGame g(3, argv, &win);
    EXPECT_FALSE(g.has_record());
    EXPECT_EQ(g.info->file_name, "");
}

// Only a trailing .sgf is dropped; directories and other extensions stay. An empty name and a null
// pointer both give the bare title.
TEST(WindowTitle, FileNameWithoutSgf) {
    EXPECT_EQ(GoWindow::make_title("b.sgf"), "Kifuban b");
    EXPECT_EQ(GoWindow::make_title("games/a.sgf"), "Kifuban games/a");
    EXPECT_EQ(GoWindow::make_title("notes.txt"), "Kifuban notes.txt");
    EXPECT_EQ(GoWindow::make_title(""), "Kifuban");
    EXPECT_EQ(GoWindow::make_title(nullptr), "Kifuban");
}
