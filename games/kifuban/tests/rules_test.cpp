// rules_test.cpp - board rules against GNU Go: random legal-move sequences with captures,
// ko, refused suicides, passes and take-backs, compared move by move.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "board.h"
#include "game_node.h"
#include "go_window.h"
#include "gtp_client.h"

namespace {

struct Move {
    int x, y, colour, result; // x < 0: pass
};

std::set<std::pair<int, int>> gnugo_stones(GtpClient &g, const char *colour, int n) {
    std::set<std::pair<int, int>> s;
    std::istringstream in(g.cmd(std::string("list_stones ") + colour));
    std::string v;
    while (in >> v) {
        int x, y;
        if (GtpClient::parse_vertex(v, n, &x, &y)) s.insert({x, y});
    }
    return s;
}

std::set<std::pair<int, int>> our_stones(const Board &b, int colour) {
    std::set<std::pair<int, int>> s;
    for (int x = 0; x < b.size; x++)
        for (int y = 0; y < b.size; y++)
            if (b.stone[x][y] && b.colour[x][y] == colour) s.insert({x, y});
    return s;
}

struct Stats {
    int moves = 0, captures = 0, kos = 0, ko_refused = 0, refused = 0, undos = 0;
};

void run_game(unsigned seed, int n, int length, Stats &st) {
    GoWindow win; // not connected: nothing is drawn
    Board b(&win, 5, 7);
    b.init(n, 10, 85, 8, 1);
    GtpClient g;
    ASSERT_TRUE(g.ok());
    g.cmd("boardsize " + std::to_string(n));
    g.cmd("clear_board");
    std::mt19937 rng(seed);
    std::vector<Move> hist;
    int prisoners[2] = {0, 0};
    int turn = 0;
    const char *name[2] = {"black", "white"};
    for (int step = 0; step < length; step++) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        if (!hist.empty() && rng() % 100 < 6) {
            Move m = hist.back();
            hist.pop_back();
            if (m.x >= 0) {
                EXPECT_EQ(b.take_back(m.x, m.y, m.result, &prisoners[m.colour], 1), 1);
            }
            // The ko that the move now last had set is in force again.
            if (hist.empty() || hist.back().x < 0)
                b.set_ko_from(-1, -1, 0);
            else
                b.set_ko_from(hist.back().x, hist.back().y, hist.back().result);
            bool failed;
            g.cmd("undo", &failed);
            ASSERT_FALSE(failed);
            turn = m.colour;
            st.undos++;
        } else {
            bool played = false;
            for (int tries = 0; tries < 40 && !played; tries++) {
                int x, y;
                if (b.ko_x >= 0 && tries == 0) {
                    x = b.ko_x; // try the forbidden retake first
                    y = b.ko_y;
                } else {
                    x = (int)(rng() % n);
                    y = (int)(rng() % n);
                }
                std::string v = GtpClient::vertex(x, y, n);
                bool legal = g.cmd(std::string("is_legal ") + name[turn] + " " + v) == "1";
                bool ko_point = x == b.ko_x && y == b.ko_y;
                int before = prisoners[turn];
                int r = b.play(x, y, turn, &prisoners[turn], 1);
                ASSERT_EQ(r != 0, legal) << "point " << v << " for " << name[turn];
                if (!r) {
                    if (ko_point) st.ko_refused++;
                    if (!b.stone[x][y]) st.refused++;
                    continue;
                }
                EXPECT_EQ(r / MOVE_COUNT_UNIT, prisoners[turn] - before);
                if (r / MOVE_COUNT_UNIT) st.captures++;
                if (r & MOVE_KO) st.kos++;
                bool failed;
                g.cmd(std::string("play ") + name[turn] + " " + v, &failed);
                ASSERT_FALSE(failed);
                hist.push_back({x, y, turn, r});
                played = true;
            }
            if (!played) {
                b.mark(0, 0, turn == 0 ? MARK_BLACK_PASS : MARK_WHITE_PASS, 1);
                g.cmd(std::string("play ") + name[turn] + " pass");
                hist.push_back({-1, -1, turn, RESULT_PASS});
            }
            st.moves++;
            turn = 1 - turn;
        }
        ASSERT_EQ(std::to_string(prisoners[0]), g.cmd("captures black"));
        ASSERT_EQ(std::to_string(prisoners[1]), g.cmd("captures white"));
        if (step % 5 == 0 || step == length - 1) {
            ASSERT_EQ(our_stones(b, 0), gnugo_stones(g, "black", n));
            ASSERT_EQ(our_stones(b, 1), gnugo_stones(g, "white", n));
        }
    }
}

} // namespace

TEST(RulesAgainstGnugo, RandomGamesAgree) {
    Stats st;
    for (unsigned seed = 1; seed <= 5; seed++) run_game(seed, 9, 400, st);
    run_game(77, 13, 400, st);
    // The sequences must actually have exercised the interesting rules.
    EXPECT_GT(st.captures, 50);
    EXPECT_GT(st.kos, 3);
    EXPECT_GT(st.ko_refused, 3);
    EXPECT_GT(st.refused, 10);
    EXPECT_GT(st.undos, 20);
}

// Hand-made positions for the cases a random game rarely reaches.
TEST(Rules, EdgeCases) {
    GoWindow win;
    Board b(&win, 5, 7);
    int bp = 0, wp = 0;
    // Two neighbouring directions of one group capture it once.
    b.init(9, 0, 0, 8, 1);
    // White group at (1,0),(2,0); black around.
    b.play(1, 0, 1, &wp, 1);
    b.play(2, 0, 1, &wp, 1);
    b.play(0, 0, 0, &bp, 1);
    b.play(1, 1, 0, &bp, 1);
    b.play(3, 0, 0, &bp, 1);
    int r = b.play(2, 1, 0, &bp, 1);
    EXPECT_EQ(r / MOVE_COUNT_UNIT, 2);
    EXPECT_EQ(r & (CAPT_UP | CAPT_DOWN | CAPT_LEFT | CAPT_RIGHT), CAPT_UP);
    EXPECT_EQ(bp, 2);
    EXPECT_FALSE(r & MOVE_KO);
    // Take-back returns the captured stones.
    EXPECT_EQ(b.take_back(2, 1, r, &bp, 1), 1);
    EXPECT_EQ(bp, 0);
    EXPECT_TRUE(b.stone[1][0] && b.colour[1][0] == 1 && b.stone[2][0] && !b.stone[2][1]);
    EXPECT_EQ(b.take_back(-1, -1, 1, &bp, 1), 0);

    // A suicide is refused and keeps a ko point set before it.
    b.init(9, 0, 0, 8, 1);
    bp = wp = 0;
    // Ko shape: black (1,0),(0,1),(2,1)... build a standard ko in the middle.
    b.play(3, 4, 0, &bp, 1);
    b.play(4, 3, 0, &bp, 1);
    b.play(4, 5, 0, &bp, 1);
    b.play(5, 3, 1, &wp, 1);
    b.play(5, 5, 1, &wp, 1);
    b.play(6, 4, 1, &wp, 1);
    b.play(0, 1, 1, &wp, 1);
    b.play(1, 0, 1, &wp, 1);
    b.play(5, 4, 0, &bp, 1);     // black stone in the ko mouth
    r = b.play(4, 4, 1, &wp, 1); // white takes it
    ASSERT_TRUE(r & MOVE_KO);
    EXPECT_EQ(b.ko_x, 5);
    EXPECT_EQ(b.ko_y, 4);
    EXPECT_EQ(b.play(5, 4, 0, &bp, 1), 0); // immediate retake refused
    EXPECT_EQ(b.play(5, 4, 1, &wp, 1), 0); // whatever the colour
    // Suicide for black in the white corner; the ko stays in force.
    EXPECT_EQ(b.play(0, 0, 0, &bp, 1), 0);
    EXPECT_FALSE(b.stone[0][0]);
    EXPECT_EQ(b.ko_x, 5);
    EXPECT_EQ(b.ko_y, 4);
    EXPECT_EQ(bp, 0);
    EXPECT_EQ(wp, 1);
    // Any other accepted move clears it.
    EXPECT_NE(b.play(8, 8, 0, &bp, 1), 0);
    EXPECT_EQ(b.ko_x, KO_NONE);
}

// A ko taken on each side of the capturing stone: playing it, stepping back
// to it and taking the capture back all name the taken stone's point.
TEST(Rules, KoOnEverySide) {
    static const struct {
        int dx, dy, bit;
    } sides[] = {{-1, 0, CAPT_LEFT}, {1, 0, CAPT_RIGHT}, {0, -1, CAPT_UP}, {0, 1, CAPT_DOWN}};
    static const int nb[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    GoWindow win;
    Board b(&win, 5, 7);
    for (auto &s : sides) {
        SCOPED_TRACE(s.bit);
        b.init(9, 0, 0, 8, 1);
        int bp = 0, wp = 0;
        const int px = 4, py = 4, qx = px + s.dx, qy = py + s.dy;
        // Black at q, walled in by white but for p; black on p's other sides.
        ASSERT_NE(b.play(qx, qy, 0, &bp, 1), 0);
        for (auto &v : nb) {
            if (qx + v[0] != px || qy + v[1] != py) {
                ASSERT_NE(b.play(qx + v[0], qy + v[1], 1, &wp, 1), 0);
            }
            if (px + v[0] != qx || py + v[1] != qy) {
                ASSERT_NE(b.play(px + v[0], py + v[1], 0, &bp, 1), 0);
            }
        }
        int r = b.play(px, py, 1, &wp, 1);
        EXPECT_EQ(r & (CAPT_UP | CAPT_DOWN | CAPT_LEFT | CAPT_RIGHT | MOVE_KO), s.bit | MOVE_KO);
        EXPECT_EQ(b.ko_x, qx);
        EXPECT_EQ(b.ko_y, qy);
        EXPECT_EQ(b.play(qx, qy, 0, &bp, 1), 0);
        // Elsewhere and back: the ko of the move shown is in force again.
        int r2 = b.play(8, 8, 0, &bp, 1);
        ASSERT_NE(r2, 0);
        EXPECT_EQ(b.ko_x, KO_NONE);
        EXPECT_EQ(b.take_back(8, 8, r2, &bp, 1), 1);
        b.set_ko_from(px, py, r);
        EXPECT_EQ(b.ko_x, qx);
        EXPECT_EQ(b.ko_y, qy);
        EXPECT_EQ(b.play(qx, qy, 0, &bp, 1), 0);
        // Taking the capture back puts the stone on the ko point again.
        EXPECT_EQ(b.take_back(px, py, r, &wp, 1), 1);
        EXPECT_EQ(b.ko_x, qx);
        EXPECT_EQ(b.ko_y, qy);
        EXPECT_TRUE(b.stone[qx][qy] && b.colour[qx][qy] == 0);
        EXPECT_EQ(wp, 0);
    }
    // A result without the ko bit, or with it and no capture, names no point.
    int none = 0;
    for (int r : {MOVE_PLACED | CAPT_DOWN | MOVE_COUNT_UNIT, MOVE_PLACED | MOVE_KO, +RESULT_PASS}) {
        b.set_ko_from(4, 4, r);
        EXPECT_EQ(b.ko_x, KO_NONE) << r;
        EXPECT_EQ(b.take_back(-1, -1, r, &none, 1), 0);
        EXPECT_EQ(b.ko_x, KO_NONE) << r;
    }
}

TEST(Rules, StarPointsAndSizes) {
    GoWindow win;
    Board b(&win, 5, 7);
    b.init(25, 0, 0, 8, 1);
    EXPECT_EQ(b.size, 19);
    b.init(13, 0, 0, 8, 1);
    int stars = 0;
    for (int x = 0; x < 13; x++)
        for (int y = 0; y < 13; y++) stars += b.star[x][y];
    EXPECT_EQ(stars, 4);
    EXPECT_FALSE(b.star[6][6]);
    EXPECT_TRUE(b.star[9][9]);
    b.init(9, 0, 0, 8, 1);
    EXPECT_TRUE(b.star[2][6] && b.star[6][6] && !b.star[4][4]);
}

// A group that the new stone touches on two sides is walked twice; the
// first walk stops at a liberty it finds at once, and the second, started
// from the far side, must still reach that liberty through the stones the
// first walk passed.
TEST(Rules, GroupMetFromTwoSidesKeepsItsOneLiberty) {
    GoWindow win;
    Board b(&win, 5, 7);
    int bp = 0, wp = 0;
    b.init(5, 0, 0, 8, 1);
    // White: (1,0) (3,0) joined under (2,0) by (1,1) (2,1) (3,1); its only
    // liberty (0,0) lies beside the first stone the left walk meets.
    for (auto p : {std::pair<int, int>{1, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}})
        ASSERT_NE(b.play(p.first, p.second, 1, &wp, 1), 0);
    for (auto p : {std::pair<int, int>{0, 1}, {4, 0}, {4, 1}, {1, 2}, {2, 2}, {3, 2}})
        ASSERT_NE(b.play(p.first, p.second, 0, &bp, 1), 0);
    // Black at (2,0) takes nothing and has no liberty: suicide.
    EXPECT_EQ(b.play(2, 0, 0, &bp, 1), 0);
    EXPECT_EQ(bp, 0);
    EXPECT_FALSE(b.stone[2][0]);
    for (auto p : {std::pair<int, int>{1, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}})
        EXPECT_TRUE(b.stone[p.first][p.second] && b.colour[p.first][p.second] == 1);
    // Filling the liberty first makes (2,0) take all five.
    ASSERT_NE(b.play(0, 0, 0, &bp, 1), 0);
    int r = b.play(2, 0, 0, &bp, 1);
    EXPECT_EQ(r / MOVE_COUNT_UNIT, 5);
    EXPECT_EQ(r & (CAPT_UP | CAPT_DOWN | CAPT_LEFT | CAPT_RIGHT), CAPT_LEFT);
}
