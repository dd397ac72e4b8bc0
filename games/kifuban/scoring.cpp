// scoring.cpp - territory scoring after two passes: empty regions owned by one colour,
// an estimate of dead stones, and the user's corrections by tapping stones.
#include <cstdio>

#include "board.h"
#include <orglib/msg.h>

static const int NB[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The estimate and the settling are fixed-point searches that the position
// normally ends within a few rounds; these caps only keep an odd position
// (regions flipping back and forth) from looping forever.
static const int MAX_SETTLE_PASSES = 64;
static const int MAX_ESTIMATE_ROUNDS = 32;

// Puts the points walked in search_a and the stones that bound them in search_b. A stone whose
// score_value is set counts as open, so marking one dead lets the next flood pass through it.
// Setting search_a before recursing keeps a point from being entered twice.
void Board::flood_region(int x, int y) {
    search_a[x][y] = 1;
    for (auto &v : NB) {
        int a = x + v[0], b = y + v[1];
        if (!on_board(a, b) || search_a[a][b]) continue;
        if (!stone[a][b] || score_value[a][b] != 0)
            flood_region(a, b);
        else
            search_b[a][b] = 1;
    }
}

// A border of both colours, or none at all as on an empty board, gives 0: no owner.
int Board::region_owner() {
    bool white = false, black = false;
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++)
            if (search_b[x][y]) (colour[x][y] ? white : black) = true;
    if (white && !black) return SCORE_WHITE;
    if (black && !white) return SCORE_BLACK;
    return 0;
}

// Stays within search_a, so flood_region must run first; points already holding v stop the walk,
// which also ends the recursion.
void Board::paint_region(int x, int y, int v) {
    score_value[x][y] = v;
    for (auto &d : NB) {
        int a = x + d[0], b = y + d[1];
        if (on_board(a, b) && search_a[a][b] && score_value[a][b] != v) paint_region(a, b, v);
    }
}

// Walks through stones of colour c and neutral points, counting once each other scored point it
// touches. It does not walk on from those, so the result is the contact, not the size of the
// territory behind.
int Board::count_group_territory(int x, int y, int c) {
    search_c[x][y] = 1;
    int count = 0;
    for (auto &d : NB) {
        int a = x + d[0], b = y + d[1];
        if (!on_board(a, b) || search_c[a][b]) continue;
        if ((stone[a][b] && colour[a][b] == c) || score_value[a][b] == SCORE_NEUTRAL) {
            count += count_group_territory(a, b, c);
        } else if (score_value[a][b] != 0) {
            search_c[a][b] = 1;
            count++;
        }
    }
    return count;
}

// Spreads through search_b stones and neutral points and turns the scored points they touch
// neutral. Marking these in search_d keeps the walk from continuing through them into the
// territory.
void Board::neutralise_border(int x, int y) {
    search_d[x][y] = 1;
    for (auto &d : NB) {
        int a = x + d[0], b = y + d[1];
        if (!on_board(a, b) || search_d[a][b]) continue;
        if (search_b[a][b] || score_value[a][b] == SCORE_NEUTRAL) {
            neutralise_border(a, b);
        } else if (score_value[a][b] != 0) {
            search_d[a][b] = 1;
            score_value[a][b] = SCORE_NEUTRAL;
        }
    }
}

void Board::check_weak_groups() {
    clear_planes(3);
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++) {
            if (!search_b[x][y] || search_c[x][y]) continue;
            clear_planes(3);
            // A group touching one scored point has it turned neutral; one touching two keeps
            // them.
            if (count_group_territory(x, y, colour[x][y]) < 2) {
                clear_planes(4);
                neutralise_border(x, y);
            }
        }
}

// Adds to the totals, so the caller passes in starting values such as prisoners and komi. A stone
// on a scored point also counts as a prisoner: a white stone on a SCORE_BLACK point gives black 2.
void Board::count_score(int *black, int *white) {
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++) {
            int v = score_value[x][y];
            if (v == SCORE_WHITE) *white += 1;
            if (v == SCORE_BLACK) *black += 1;
            if (v != 0 && stone[x][y]) (colour[x][y] ? *black : *white) += 1;
        }
}

void Board::score(int *black, int *white) {
    clear_planes(0);
    clear_score_marks();
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++) {
            if (stone[x][y] || search_a[x][y]) continue;
            clear_planes(2);
            flood_region(x, y);
            int v = region_owner();
            if (v) {
                paint_region(x, y, v);
                check_weak_groups();
            }
        }
    estimate_dead();
    count_score(black, white);
    redraw_marks();
}

void Board::clear_score_marks() {
    for (int x = 0; x < 19; x++)
        for (int y = 0; y < 19; y++) score_value[x][y] = 0;
}

// Marks, one flood at a time, the stones of the colour other than v's that
// the region reaches as dead; returns false when none was left.
static bool first_in_b(const Board &b, int want_colour, bool match, int *ox, int *oy) {
    for (int x = 0; x < b.size; x++)
        for (int y = 0; y < b.size; y++)
            if (b.search_b[x][y] && ((b.colour[x][y] == want_colour) == match)) {
                *ox = x;
                *oy = y;
                return true;
            }
    return false;
}

// With v 0 the border is taken as it stands. With a colour, opposing border stones are first
// marked dead one by one, each flood restarting from the stone just marked.
int Board::resolve_region(int x, int y, int v) {
    clear_planes(1);
    clear_planes(2);
    flood_region(x, y);
    if (v != 0) {
        int sx = x, sy = y;
        int own = v == SCORE_WHITE ? 1 : 0;
        // Each round marks one more stone dead, so the board bounds the loop.
        for (int round = 0; round <= size * size; round++) {
            clear_planes(1);
            clear_planes(2);
            flood_region(sx, sy);
            int fx, fy;
            if (!first_in_b(*this, own, false, &fx, &fy)) break;
            score_value[fx][fy] = SCORE_DEAD;
            sx = fx;
            sy = fy;
        }
    }
    int r = region_owner();
    if (r == 0) {
        msg_error("RET");
        return 0;
    }
    // The starting point picks the action: if unscored or dead, the region is painted for r;
    // otherwise its points go back to 0, ready for another call to paint.
    if (score_value[x][y] == 0 || score_value[x][y] == SCORE_DEAD) {
        paint_region(x, y, r);
        check_weak_groups();
    } else {
        for (int i = 0; i < size; i++)
            for (int j = 0; j < size; j++)
                if (search_a[i][j]) score_value[i][j] = 0;
    }
    return r;
}

int Board::settle_neutral(int *ox, int *oy) {
    int changed = 0;
    int last_x = -1, last_y = -1, prev_x = -1, prev_y = -1;
    bool repeated = false, pass_changed = true;
    for (int pass = 0; pass < MAX_SETTLE_PASSES && pass_changed && !repeated; pass++) {
        pass_changed = false;
        for (int x = 0; x < size; x++)
            for (int y = 0; y < size; y++) {
                if (score_value[x][y] != SCORE_NEUTRAL) continue;
                // The first call names the owner and resets the region to 0, the second paints it.
                // With a mixed border both return 0 and the point stays neutral.
                int r = resolve_region(x, y, 0);
                resolve_region(x, y, r);
                if (score_value[x][y] == SCORE_NEUTRAL) continue;
                *ox = x;
                *oy = y;
                changed = 1;
                pass_changed = true;
                if (x == last_x && y == last_y && x == prev_x && y == prev_y) repeated = true;
                prev_x = last_x;
                prev_y = last_y;
                last_x = x;
                last_y = y;
            }
    }
    return changed;
}

void Board::estimate_dead() {
    int prev_x = -1, prev_y = -1;
    for (int round = 0; round < MAX_ESTIMATE_ROUNDS; round++) {
        int ox = -1, oy = -1;
        if (!settle_neutral(&ox, &oy)) return;
        if (ox == prev_x && oy == prev_y) return;
        prev_x = ox;
        prev_y = oy;
        for (int x = 0; x < size; x++)
            for (int y = 0; y < size; y++) {
                if (score_value[x][y] != SCORE_NEUTRAL) continue;
                clear_planes(1);
                clear_planes(2);
                flood_region(x, y);
                int r = region_owner();
                // Tries the point as territory to see whether other neutral points then settle; a
                // border of both colours or none is tried as black.
                score_value[x][y] = r == SCORE_WHITE ? SCORE_WHITE : SCORE_BLACK;
                int o1x = -1, o1y = -1, o2x, o2y;
                int got = settle_neutral(&o1x, &o1y);
                if (got == 0) {
                    score_value[x][y] = SCORE_NEUTRAL;
                } else {
                    // The trial value must go before settling again, which looks at neutral points
                    // only. If nothing settles then, the last point the trial changed becomes
                    // neutral too.
                    score_value[x][y] = SCORE_NEUTRAL;
                    if (settle_neutral(&o2x, &o2y) == 0 && o1x >= 0)
                        score_value[o1x][o1y] = SCORE_NEUTRAL;
                }
            }
    }
}

// Takes the tapped stone and, flood by flood, the stones of its colour bordering the joined
// region. SCORE_DEAD opens each stone to the next flood; paint_region then writes the opponent's
// value, SCORE_BLACK for a white stone.
void Board::mark_dead(int x, int y) {
    int c = colour[x][y];
    int owner = c == 1 ? SCORE_BLACK : SCORE_WHITE;
    score_value[x][y] = SCORE_DEAD;
    int sx = x, sy = y;
    for (int round = 0; round <= size * size; round++) {
        clear_planes(1);
        clear_planes(2);
        flood_region(sx, sy);
        int fx, fy;
        if (!first_in_b(*this, c, true, &fx, &fy)) break;
        score_value[fx][fy] = SCORE_DEAD;
        sx = fx;
        sy = fy;
    }
    paint_region(x, y, owner);
    clear_planes(3);
    check_weak_groups();
}

int Board::score_click(int x, int y, int *black, int *white) {
    int marked = 0;
    // A tap off the board, on an empty point or on a stone already scored marks nothing, yet the
    // estimate and count below still run and add to the totals.
    if (on_board(x, y) && stone[x][y] && score_value[x][y] == 0) {
        mark_dead(x, y);
        marked = 1;
    }
    estimate_dead();
    count_score(black, white);
    redraw_marks();
    return marked;
}
