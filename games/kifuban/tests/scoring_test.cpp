// scoring_test.cpp - Scoring: hand-made positions from the rules of the scoring session, and
// finished games that GNU Go plays against itself, scored by us after
// marking the stones GNU Go calls dead and compared with its final_score.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "board.h"
#include "go_window.h"
#include "gtp_client.h"
#include "top_boxes.h"

namespace {

// Sets up a position from rows of text: 'X' black, 'O' white, '.' empty.
void setup(Board &b, const std::vector<std::string> &rows) {
    int n = (int)rows.size();
    b.init(n, 10, 85, 8, 1);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            char c = rows[y][x];
            b.stone[x][y] = c == 'X' || c == 'O';
            b.colour[x][y] = c == 'O';
        }
}

std::string values(const Board &b) {
    std::string s;
    for (int y = 0; y < b.size; y++) {
        for (int x = 0; x < b.size; x++) s += (char)('0' + b.score_value[x][y]);
        s += '\n';
    }
    return s;
}

} // namespace

TEST(Scoring, EmptyBoardGivesNothing) {
    GoWindow win;
    Board b(&win, 5, 7);
    b.init(9, 10, 85, 8, 1);
    int black = 0, white = 6;
    b.score(&black, &white);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 6);
    EXPECT_EQ(score_text(black, white, 1), "White +6.5");
}

TEST(Scoring, SimpleTerritoriesAndBorderedRegion) {
    GoWindow win;
    Board b(&win, 5, 7);
    setup(b, {"..X.O....", "..X.O....", "..X.O....", "..X.O....", "..X.O....", "..X.O....",
              "..X.O....", "..X.O....", "..X.O...."});
    int black = 0, white = 0;
    b.score(&black, &white);
    EXPECT_EQ(black, 18);
    EXPECT_EQ(white, 36);
    EXPECT_EQ(b.score_value[3][4], 0) << values(b); // bordered by both colours
}

TEST(Scoring, LoneEyeOfAGroupIsNeutral) {
    GoWindow win;
    Board b(&win, 5, 7);
    // A black group with one eye and nothing else, in white's area.
    setup(b, {".........", ".XXX.....", ".X.X.....", ".XXX.....", ".........", ".....O...",
              ".........", ".........", "........."});
    int black = 0, white = 0;
    b.score(&black, &white);
    EXPECT_NE(b.score_value[2][2], SCORE_BLACK) << values(b);
}

TEST(Scoring, TappingAStoneInsideAreaMarksItsGroupDead) {
    GoWindow win;
    Board b(&win, 5, 7);
    setup(b, {"....X....", "....X....", "....X....", "....X....", "....X....", "....X.O..",
              "....XO...", "....X....", "....X...."});
    int black = 0, white = 0;
    b.score(&black, &white);
    black = 0;
    white = 0;
    EXPECT_EQ(b.score_click(6, 5, &black, &white), 1);
    EXPECT_EQ(b.score_value[6][5], SCORE_BLACK) << values(b);
    EXPECT_EQ(b.score_value[5][6], SCORE_BLACK) << values(b);
    // Both sides are black area now, plus one prisoner point per dead stone.
    EXPECT_EQ(black, 36 + 36 + 2) << values(b);
    EXPECT_EQ(white, 0);
    // An empty point or a dead stone marks nothing more.
    int b2 = 0, w2 = 0;
    EXPECT_EQ(b.score_click(8, 8, &b2, &w2), 0);
    EXPECT_EQ(b2, black);
    b2 = w2 = 0;
    EXPECT_EQ(b.score_click(6, 5, &b2, &w2), 0);
}

TEST(Scoring, ScoreLineTexts) {
    struct {
        int b, w, h;
        const char *text;
    } cases[] = {{10, 8, 1, "Black +1.5"}, {9, 8, 1, "Black +0.5"}, {8, 10, 1, "White +2.5"},
                 {7, 7, 1, "White +0.5"},  {7, 7, 0, "Jigo!"},      {12, 3, 0, "Black +9"},
                 {3, 12, 0, "White +9"}};
    for (auto &c : cases) EXPECT_EQ(score_text(c.b, c.w, c.h), c.text);
}

// ---- against GNU Go ----

namespace {

struct Finished {
    std::vector<std::pair<int, int>> moves; // x < 0: pass
    std::vector<std::pair<int, int>> dead;
    double gnugo_margin; // positive: Black ahead
    std::string score;
};

Finished self_play(int seed, int n) {
    Finished f;
    GtpClient g({"--level", "0", "--seed", std::to_string(seed)});
    g.cmd("boardsize " + std::to_string(n));
    g.cmd("clear_board");
    g.cmd("komi 6.5");
    int passes = 0;
    for (int i = 0; i < 300 && passes < 2; i++) {
        std::string v = g.cmd(i % 2 ? "genmove white" : "genmove black");
        int x, y;
        if (GtpClient::parse_vertex(v, n, &x, &y)) {
            f.moves.push_back({x, y});
            passes = 0;
        } else {
            f.moves.push_back({-1, -1});
            passes++;
        }
    }
    std::istringstream in(g.cmd("final_status_list dead"));
    std::string v;
    while (in >> v) {
        int x, y;
        if (GtpClient::parse_vertex(v, n, &x, &y)) f.dead.push_back({x, y});
    }
    f.score = g.cmd("final_score");
    if (f.score[0] == 'B')
        f.gnugo_margin = atof(f.score.c_str() + 2);
    else if (f.score[0] == 'W')
        f.gnugo_margin = -atof(f.score.c_str() + 2);
    else
        f.gnugo_margin = 0;
    return f;
}

} // namespace

TEST(ScoringAgainstGnugo, SelfPlayGamesScoreAlike) {
    int compared = 0, dead_stones = 0;
    for (int seed = 1; seed <= 5; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Finished f = self_play(seed, 9);
        GoWindow win;
        Board b(&win, 5, 7);
        b.init(9, 10, 85, 8, 1);
        int captured[2] = {0, 0};
        int colour = 0;
        for (auto &m : f.moves) {
            if (m.first >= 0)
                ASSERT_NE(b.play(m.first, m.second, colour, &captured[colour], 1), 0);
            else
                b.mark(0, 0, colour ? MARK_WHITE_PASS : MARK_BLACK_PASS, 1);
            colour = 1 - colour;
        }
        // The counters as the recorder keeps them: komi 6.5 is 6 whole points
        // in White's counter and the half point in the score line.
        int black = captured[0], white = 6 + captured[1];
        b.score(&black, &white);
        dead_stones += (int)f.dead.size();
        for (auto &d : f.dead) {
            if (b.score_value[d.first][d.second] != 0) continue;
            black = captured[0];
            white = 6 + captured[1];
            EXPECT_EQ(b.score_click(d.first, d.second, &black, &white), 1);
        }
        double ours = black - (white + 0.5);
        EXPECT_EQ(ours, f.gnugo_margin)
            << "gnugo " << f.score << " ours " << score_text(black, white, 1) << "\n"
            << values(b);
        compared++;
    }
    EXPECT_EQ(compared, 5);
    EXPECT_GT(dead_stones, 0); // the games must include stones marked dead
}
