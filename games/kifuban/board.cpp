// board.cpp - board position, rules (captures, ko, suicide, take-back) and drawing.
#include "board.h"

#include <cstdio>
#include <cstring>

#include "go_window.h"
#include <orglib/msg.h>

// The last-move marker; there is one board, so one marker for the program.
static struct {
    int x = -1, y = -1, kind = MARK_LAST;
    unsigned char drawn = 0;
} marker;

Board::Board(GoWindow *w, int cw, int lh)
    : size(19), spacing(8), half_spacing(4), origin_x(0), origin_y(0), ko_x(KO_NONE), ko_y(-1),
      char_width(cw), line_height(lh), quiet(0), coords_shown(1), window(w) {
    memset(star, 0, sizeof star);
    memset(stone, 0, sizeof stone);
    memset(colour, 0, sizeof colour);
    memset(search_a, 0, sizeof search_a);
    memset(search_b, 0, sizeof search_b);
    memset(search_c, 0, sizeof search_c);
    memset(search_d, 0, sizeof search_d);
    memset(score_value, 0, sizeof score_value);
}

void Board::init(int n, int ox, int oy, int sp, int coords) {
    if (n > 19) n = 19;
    if (n < 1) n = 1;
    size = n;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            star[i][j] = stone[i][j] = search_a[i][j] = search_b[i][j] = 0;
            score_value[i][j] = 0;
        }
    static const int stars19[][2] = {{3, 3},   {9, 9},  {3, 9},  {9, 3}, {15, 3},
                                     {15, 15}, {9, 15}, {3, 15}, {15, 9}};
    static const int stars9[][2] = {{2, 2}, {6, 2}, {2, 6}, {6, 6}};
    if (n == 19)
        for (auto &p : stars19) star[p[0]][p[1]] = 1;
    else if (n == 13)
        for (int i = 0; i < 4; i++) star[stars19[i][0]][stars19[i][1]] = 1;
    else if (n == 9)
        for (auto &p : stars9) star[p[0]][p[1]] = 1;
    set_geometry(ox, oy, sp, coords);
    ko_x = KO_NONE;
    ko_y = -1;
    quiet = 0;
}

void Board::set_geometry(int ox, int oy, int sp, int coords) {
    origin_x = ox;
    origin_y = oy;
    spacing = sp;
    half_spacing = sp / 2;
    coords_shown = (unsigned char)coords;
}

// redraw() adds lines and stones without wiping the background, so the board square is painted
// first; otherwise stones that are gone would stay visible.
void Board::refresh() {
    window->fill_board_rect(0, H - W + 1, W, W);
    redraw();
}

void Board::redraw() {
    int n = size, len = spacing * (n - 1);
    if (coords_shown) {
        for (int i = 0; i < n; i++) {
            char t[2] = {(char)('A' + i + (i >= 8 ? 1 : 0)), 0};
            window->draw_label(origin_x + i * spacing - char_width / 2, H, t);
            // Row numbers count from the bottom while y counts from the top, so number i + 1
            // stands beside row n - 1 - i.
            int base = origin_y + spacing * (n - 1 - i) + line_height / 2;
            if (i <= 8) {
                char d[2] = {(char)('1' + i), 0};
                window->draw_label(2, base, d);
            } else {
                // From row 10 on only the units digit is drawn as text, with a bar beside it: i =
                // 9 gives "0" and i = 18 gives "9".
                char d[2] = {(char)('0' + (i - 9)), 0};
                window->draw_label(2, base, d);
                window->draw_bar(2, base);
            }
        }
    }
    for (int i = 0; i < n; i++) {
        window->draw_line(px(i), origin_y, px(i), origin_y + len);
        window->draw_line(origin_x, py(i), origin_x + len, py(i));
    }
    // A frame one pixel outside the outer lines makes the board's edge look double.
    // repaint_point() has to restore it at the edges.
    window->draw_rect(origin_x - 1, origin_y - 1, len + 2, len + 2);
    for (int x = 0; x < n; x++)
        for (int y = 0; y < n; y++) {
            if (stone[x][y])
                draw_stone(x, y, colour[x][y]);
            else if (star[x][y])
                draw_star(x, y);
            if (score_value[x][y]) draw_score_mark(x, y, score_value[x][y]);
        }
    quiet = 0;
    // The stones just drawn have covered the last-move mark, so it is drawn again. With MARK_AGAIN
    // the coordinates passed are ignored and the remembered ones used.
    mark(-2, -1, MARK_AGAIN, 0);
}

void Board::redraw_marks() {
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++)
            if (score_value[x][y]) draw_score_mark(x, y, score_value[x][y]);
}

// Colour 1 is white and 0 is black. The outline is drawn in both cases, so a white stone stands
// out from the board. With a spacing of 8 the circle is 8 wide and neighbouring stones meet.
void Board::draw_stone(int x, int y, int c) {
    int h = half_spacing;
    window->fill_circle(px(x) - h, py(y) - h, 2 * h, c == 1, false);
    window->draw_circle(px(x) - h, py(y) - h, 2 * h, false, false);
}

// Sets the four pixels diagonal to the crossing, since the crossing itself is already covered by
// the lines.
void Board::draw_star(int x, int y) {
    for (int dx = -1; dx <= 1; dx += 2)
        for (int dy = -1; dy <= 1; dy += 2) window->draw_point(px(x) + dx, py(y) + dy);
}

void Board::draw_score_mark(int x, int y, int v) {
    if (v == SCORE_NEUTRAL) return;
    // Half a stone's radius, so the mark leaves a rim of the stone visible when it lies on one.
    int r = half_spacing / 2;
    window->fill_circle(px(x) - r, py(y) - r, 2 * r, v == SCORE_WHITE, false);
    window->draw_circle(px(x) - r, py(y) - r, 2 * r, false, false);
}

// Paints an empty point as a fresh board would show it.
void Board::repaint_point(int x, int y) {
    // Works in layers: the stone is erased, then lines, frame and star point come back, and the
    // neighbouring stones are drawn last because the new lines run to their centres.
    int h = half_spacing, cx = px(x), cy = py(y), n = size;
    int lo = origin_x, hi = origin_x + spacing * (n - 1);
    int top = origin_y, bottom = origin_y + spacing * (n - 1);
    window->fill_circle(cx - h, cy - h, 2 * h, false, true);
    window->draw_circle(cx - h, cy - h, 2 * h, false, true);
    window->fill_board_rect(cx - h, cy - h, 2 * h + 1, 2 * h + 1);
    // On the outer lines the segment stops at the point itself: at x = 0 it runs only to the
    // right.
    int x1 = x > 0 ? cx - spacing : cx, x2 = x < n - 1 ? cx + spacing : cx;
    int y1 = y > 0 ? cy - spacing : cy, y2 = y < n - 1 ? cy + spacing : cy;
    window->draw_line(x1, cy, x2, cy);
    window->draw_line(cx, y1, cx, y2);
    auto clampi = [](int v, int a, int b) { return v < a ? a : v > b ? b : v; };
    // An erased edge stone also took a piece of the outer frame with it. The clamping keeps the
    // new piece from running past the frame's corners.
    if (x == 0 || x == n - 1) {
        int bx = x == 0 ? lo - 1 : hi + 1;
        window->draw_line(bx, clampi(cy - spacing, top - 1, bottom + 1), bx,
                          clampi(cy + spacing, top - 1, bottom + 1));
    }
    if (y == 0 || y == n - 1) {
        int by = y == 0 ? top - 1 : bottom + 1;
        window->draw_line(clampi(cx - spacing, lo - 1, hi + 1), by,
                          clampi(cx + spacing, lo - 1, hi + 1), by);
    }
    if (star[x][y]) draw_star(x, y);
    static const int d[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (auto &v : d) {
        int a = x + v[0], b = y + v[1];
        if (on_board(a, b) && stone[a][b]) draw_stone(a, b, colour[a][b]);
    }
}

// which selects one search plane, 1 to 4 for A to D, and 0 clears them all. Only the part within
// the current size is cleared, as the searches stay on the board.
void Board::clear_planes(int which) {
    // Planes are [x][y], so the n entries of a column lie together.
    for (int x = 0; x < size; x++) {
        if (which == 0 || which == 1) memset(search_a[x], 0, size);
        if (which == 0 || which == 2) memset(search_b[x], 0, size);
        if (which == 0 || which == 3) memset(search_c[x], 0, size);
        if (which == 0 || which == 4) memset(search_d[x], 0, size);
    }
}

// Neighbour order of the liberty test: left, right, up, down.
static const int NB[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// A depth-first walk of the group through (x, y) that stops at the first
// liberty it meets; most groups have one next to the stone just played, so
// a move costs a few steps instead of a flood of every group it touches.
// The walk's marks in plane A are cleared again before it returns: a later
// walk of the same group from another stone must not be stopped short by
// them, or it could miss the liberty this walk found and take a live group.
int Board::no_liberties(int x, int y) {
    const unsigned char c = colour[x][y];
    short todo[361], seen[361]; // each stone is pushed once: at most 19 x 19
    int top = 0, nseen = 0, held = 1;
    search_a[x][y] = 1;
    // A point is packed as x * 19 + y whatever the board size: (3, 4) becomes 61, and 61 / 19 and
    // 61 % 19 give 3 and 4 back.
    todo[top++] = seen[nseen++] = (short)(x * 19 + y);
    while (top > 0 && held) {
        int p = todo[--top], px = p / 19, py = p % 19;
        for (auto &v : NB) {
            int a = px + v[0], b = py + v[1];
            if (!on_board(a, b)) continue;
            if (!stone[a][b]) {
                held = 0;
                break;
            }
            // The point is known to be occupied here; colour alone would not do, as it keeps its
            // old value after a stone is removed.
            if (!search_a[a][b] && colour[a][b] == c) {
                search_a[a][b] = 1;
                todo[top++] = seen[nseen++] = (short)(a * 19 + b);
            }
        }
    }
    for (int i = 0; i < nseen; i++) search_a[seen[i] / 19][seen[i] % 19] = 0;
    return held;
}

// Recursive walk that marks the whole group in plane B. The plane must be clear beforehand,
// because marked points stop the walk.
void Board::mark_group(int x, int y) {
    search_b[x][y] = 1;
    for (auto &v : NB) {
        int a = x + v[0], b = y + v[1];
        if (on_board(a, b) && !search_b[a][b] && stone[a][b] && colour[a][b] == colour[x][y])
            mark_group(a, b);
    }
}

// The group is marked completely before its first stone goes, since the walk needs the stones to
// find its way. Returns the number of stones removed.
int Board::remove_group(int x, int y) {
    clear_planes(2);
    mark_group(x, y);
    // take_back() lowers a prisoner count when it restores captures. With MOVE_PLACED alone there
    // are none to restore, so the count it is given is a throwaway and each call just removes one
    // stone.
    int taken = 0, scratch = 0;
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++)
            if (search_b[i][j]) taken += take_back(i, j, MOVE_PLACED, &scratch, quiet);
    return taken;
}

// Tells whether the stone at (x, y) has no neighbour of its own colour and exactly one empty
// neighbour, the shape that makes a single capture a ko. Opposing stones and the board's edge
// count as neither.
int Board::lone_with_one_liberty(int x, int y) {
    int empty = 0;
    for (auto &v : NB) {
        int a = x + v[0], b = y + v[1];
        if (!on_board(a, b)) continue;
        if (!stone[a][b])
            empty++;
        else if (colour[a][b] == colour[x][y])
            return 0;
    }
    return empty == 1;
}

// The point that a ko move's result forbids: the neighbour of (x, y) named
// by its capture bit (a ko takes one stone, so the result has one). Returns
// 0, leaving *kx and *ky, when the result holds no ko.
static int ko_point(int x, int y, int result, int *kx, int *ky) {
    static const struct {
        int bit, dx, dy;
    } sides[] = {{CAPT_LEFT, -1, 0}, {CAPT_RIGHT, 1, 0}, {CAPT_UP, 0, -1}, {CAPT_DOWN, 0, 1}};
    if (!(result & MOVE_KO)) return 0;
    for (auto &s : sides)
        if (result & s.bit) {
            *kx = x + s.dx;
            *ky = y + s.dy;
            return 1;
        }
    return 0;
}

int Board::play(int x, int y, int c, int *prisoners, int q) {
    quiet = (unsigned char)q;
    if (stone[x][y]) return 0;
    if (x == ko_x && y == ko_y) return 0;
    int old_ko_x = ko_x, old_ko_y = ko_y;
    stone[x][y] = 1;
    colour[x][y] = (unsigned char)c;
    ko_x = KO_NONE;
    clear_planes(1);
    static const int bits[4] = {CAPT_LEFT, CAPT_RIGHT, CAPT_UP, CAPT_DOWN};
    int result = MOVE_PLACED, captured = 0;
    for (int i = 0; i < 4; i++) {
        int a = x + NB[i][0], b = y + NB[i][1];
        // A group met again from a second side is walked again, and gives
        // the same answer: taken groups are gone by then.
        if (!on_board(a, b) || !stone[a][b] || colour[a][b] == c) continue;
        if (no_liberties(a, b)) {
            captured += remove_group(a, b);
            result |= bits[i];
        }
    }
    if (no_liberties(x, y)) {
        stone[x][y] = 0;
        ko_x = old_ko_x;
        ko_y = old_ko_y;
        return 0;
    }
    if (!quiet) draw_stone(x, y, c);
    if (captured == 1 && lone_with_one_liberty(x, y)) {
        result |= MOVE_KO;
        ko_point(x, y, result, &ko_x, &ko_y);
    }
    mark(x, y, ko_x == KO_NONE ? MARK_LAST : ko_x, quiet);
    *prisoners += captured;
    return result + MOVE_COUNT_UNIT * captured;
}

// Marks the connected empty points in plane A, which must be clear at the start. Stones of either
// colour bound the region.
void Board::flood_empty(int x, int y) {
    search_a[x][y] = 1;
    for (auto &v : NB) {
        int a = x + v[0], b = y + v[1];
        if (on_board(a, b) && !search_a[a][b] && !stone[a][b]) flood_empty(a, b);
    }
}

// Refills a captured group from its shape alone: right after the capture, the empty region beside
// the capturing stone is exactly that group. This holds only while the position is the one the
// move left, so moves must be undone newest first. Returns the number of stones put back.
int Board::restore_region(int x, int y, int c) {
    if (!on_board(x, y) || stone[x][y]) return 0;
    clear_planes(1);
    flood_empty(x, y);
    int count = 0;
    for (int i = 0; i < size; i++)
        for (int j = 0; j < size; j++)
            if (search_a[i][j]) {
                stone[i][j] = 1;
                colour[i][j] = (unsigned char)c;
                if (!quiet) draw_stone(i, j, c);
                count++;
            }
    return count;
}

int Board::take_back(int x, int y, int result, int *prisoners, int q) {
    quiet = (unsigned char)q;
    ko_x = KO_NONE;
    ko_point(x, y, result, &ko_x, &ko_y);
    if (x < 0 || y < 0) return 0;
    if (!on_board(x, y) || !stone[x][y]) {
        msg_error("not occupied!?");
        return 0;
    }
    int other = 1 - colour[x][y], sum = 0;
    if (result & CAPT_UP) sum += restore_region(x, y - 1, other);
    if (result & CAPT_DOWN) sum += restore_region(x, y + 1, other);
    if (result & CAPT_LEFT) sum += restore_region(x - 1, y, other);
    if (result & CAPT_RIGHT) sum += restore_region(x + 1, y, other);
    stone[x][y] = 0;
    *prisoners -= sum;
    if (!quiet) repaint_point(x, y);
    return 1;
}

void Board::mark(int x, int y, int kind, int q) {
    if (kind == MARK_BLACK_PASS || kind == MARK_WHITE_PASS) ko_x = KO_NONE;
    if (kind != MARK_AGAIN) {
        bool pass = marker.kind == MARK_BLACK_PASS || marker.kind == MARK_WHITE_PASS;
        if (!pass) {
            int mx = marker.x, my = marker.y;
            if (on_board(mx, my) && marker.drawn) {
                if (stone[mx][my])
                    draw_stone(mx, my, colour[mx][my]);
                else if (marker.kind == MARK_CONFLICT)
                    repaint_point(mx, my);
            }
        } else if (marker.drawn) {
            window->clear_rect(W - 13, 45, 12, 12);
        }
        marker.x = x;
        marker.y = y;
        marker.kind = kind;
    }
    quiet = (unsigned char)q;
    if (quiet) {
        marker.drawn = 0;
        return;
    }
    marker.drawn = 1;
    int k = marker.kind, mx = marker.x, my = marker.y;
    if (k == MARK_NONE) return;
    if (k == MARK_BLACK_PASS || k == MARK_WHITE_PASS) {
        window->draw_text(W - 13, 57, k == MARK_BLACK_PASS ? "BP" : "WP");
        return;
    }
    if (!on_board(mx, my)) return;
    int cx = px(mx), cy = py(my);
    if (!stone[mx][my]) {
        if (k == MARK_CONFLICT) {
            window->draw_rect(cx - 2, cy - 2, 4, 4);
            window->fill_board_rect(cx - 1, cy - 1, 3, 3);
        }
        return;
    }
    bool white = colour[mx][my] == 0; // opposite of the stone
    switch (k) {
    case MARK_INSERT:
        for (int dx = -1; dx <= 1; dx += 2)
            for (int dy = -1; dy <= 1; dy += 2) window->draw_point(cx + dx, cy + dy, white);
        break;
    case MARK_CONFLICT:
        window->draw_line(cx - 1, cy - 1, cx + 1, cy + 1, white);
        window->draw_line(cx + 1, cy - 1, cx - 1, cy + 1, white);
        break;
    case MARK_REPLACE: window->draw_point(cx, cy, white); break;
    case MARK_LAST:
        window->draw_line(cx - 1, cy, cx + 1, cy, white);
        window->draw_line(cx, cy - 1, cx, cy + 1, white);
        break;
    default:
        if (k >= 0) window->draw_rect(cx - 1, cy - 1, 2, 2, white);
        break;
    }
}

// Replaces the whole position by stones of one colour. Points off the board are skipped, a
// repeated point has no further effect, and the ko state is left alone.
void Board::set_stones(const int *xs, const int *ys, int count, int c, int q) {
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++) stone[x][y] = 0;
    for (int i = 0; i < count; i++) {
        if (!on_board(xs[i], ys[i])) continue;
        stone[xs[i]][ys[i]] = 1;
        colour[xs[i]][ys[i]] = (unsigned char)c;
    }
    if (!q) redraw();
}

void Board::set_ko_from(int x, int y, int result) {
    ko_x = KO_NONE;
    ko_y = -1;
    // A pass (RESULT_PASS) has no ko bit.
    if (x >= 0 && y >= 0) ko_point(x, y, result, &ko_x, &ko_y);
}

// Points off the board count as empty, so a caller may ask about any coordinates.
int Board::occupied(int x, int y) const {
    return on_board(x, y) ? stone[x][y] : 0;
}
