// top_boxes.cpp - TopBoxes panel drawing and hit testing. Text uses the window's default
// font, counted as 6 pixels per character and 12 per line.
#include "top_boxes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game_node.h"
#include "go_window.h"
#include <orglib/msg.h>

// When not zero, the next status call redraws all three counters even if their values are
// unchanged, and then clears it.
int panel_redraw = 1;
// Index of the first comment line on view. It lasts between calls so that draw_comment can page
// from it.
int comment_scroll = 0;

// Limits the text to three digits. The -1 that stands for a count not yet shown prints as 0.
static std::string number_text(int v) {
    if (v < 0) v = 0;
    if (v > 999) v = 999;
    return std::to_string(v);
}

// The half point belongs to White. With h 1, 10 against 7 gives "Black +2.5", 7 against 10 gives
// "White +3.5" and a tie gives "White +0.5"; only a tie without it is "Jigo!".
std::string score_text(int b, int w, int h) {
    std::string s;
    if (b > w) {
        s = "Black +" + std::to_string(b - w - h);
    } else if (w > b) {
        s = "White +" + std::to_string(w - b);
    } else {
        if (!h) return "Jigo!";
        s = "White +0";
    }
    if (h) s += ".5";
    return s;
}

// Wraps at the last blank that fits and drops that blank: at width 5, "ab cdef" gives "ab" and
// "cdef". A word longer than the width is cut. A newline or blank right after a full line is
// swallowed, so it does not start the next one. Each turn uses up at least one character, which
// needs a width of 1 or more.
std::vector<std::string> comment_lines(const char *text, int width) {
    std::vector<std::string> lines;
    if (width < 1) width = 1;
    const char *p = text;
    while (*p) {
        const char *start = p;
        int n = 0;
        while (p[n] && p[n] != '\n' && n < width) n++;
        int take = n, skip = 0;
        if (p[n] == '\n' && n < width) {
            skip = 1;
        } else if (n == width && p[n] && p[n] != ' ') {
            int sp = -1;
            for (int i = n - 1; i >= 0; i--)
                if (start[i] == ' ') {
                    sp = i;
                    break;
                }
            if (sp >= 0) {
                take = sp;
                skip = 1;
            } else if (p[n] == '\n') {
                skip = 1;
            }
        } else if (n == width && p[n] == ' ') {
            skip = 1;
        }
        lines.push_back(std::string(start, take));
        p = start + take + skip;
    }
    return lines;
}

// The shown counts start at -1, which differs from any real count, so the first status call draws
// them.
TopBoxes::TopBoxes(int n, int half, GoWindow *w)
    : moves_shown(-1), black_shown(-1), white_shown(-1), black_width(0), white_width(0),
      start_x(W / 2), end_x(W / 2), komi(0), c_box_x(40 + (W - 110) / 2), conflict(0),
      half_point((unsigned char)half), started(0), scoring(0), more_below(0), scrolled(0),
      comment_view(1), tbox_shown(0), size(n), handicap(0), spacing(W / 19), origin_x(0), radius(0),
      circle_count(0), a_state(0), s_state(0), c_state(0), window(w), drawn_last(nullptr) {
    mode_letter[0] = 'M';
    mode_letter[1] = 0;
}

// Returns a HIT_ code, or the index of a variation circle. Areas are tested in order and the first
// match wins. A hit on a check box or the T box also flips its state here, so call it once per
// tap; drawing the change is left to the caller.
int TopBoxes::hit(int x, int y) {
    // The right strip is 15 pixels wide and holds three 15-pixel boxes
    // (quit, mode, pass): each a 14-pixel square and its border line, the
    // height of the top row as well.
    if (x >= W - 15) {
        if (y < 15) return HIT_QUIT;
        if (y < 30) return HIT_MODE;
        if (y < 45) return HIT_PASS;
        return HIT_NONE;
    }
    // draw places the setup boxes with the same two formulas, so both places have to change
    // together.
    int d = (W - 115) / 3, e = (2 * W - 230) / 3;
    if (!started && y < 15) {
        if (x < 8) return HIT_SIZE_DOWN;
        if (x >= 27 && x <= 34) return HIT_SIZE_UP;
        if (x >= d + 33 && x < d + 40) return HIT_HANDICAP_DOWN;
        if (x > d + 53 && x <= d + 61) return HIT_HANDICAP_UP;
        if (x > d + 40 && x < d + 53 && handicap != 0) return HIT_ROTATE;
        if (x >= e + 60 && x <= e + 67) return HIT_KOMI_DOWN;
        if (x >= e + 92 && x <= e + 99) return HIT_KOMI_UP;
        return HIT_NONE;
    }
    if (y > H - W - 12 && y < H - W) {
        int s = start_x, f = end_x;
        if (x > s && x < s + 8) return HIT_START;
        if (x > s + 12 && x < s + 18) return HIT_BACK;
        if (x > f && x < f + 6) return HIT_FORWARD;
        if (x > f + 10 && x < f + 18) return HIT_END;
    }
    // Circles count only while they are on view in place of the comment. The index returned is the
    // child's number.
    if (!comment_view)
        for (int i = 0; i < circle_count; i++)
            if (abs(x - circle_x[i]) <= radius && abs(y - circle_y[i]) <= radius) return i;
    if (y < 15) {
        if (x >= 22 && x < 30) {
            a_state ^= 1;
            return HIT_AUTOSAVE;
        }
        if (x >= W - 45 && x < W - 37) {
            s_state ^= 1;
            return HIT_SOUND;
        }
        if (x >= c_box_x && x < c_box_x + 7) {
            c_state ^= 1;
            return HIT_COORDS;
        }
    }
    // Both scroll arrows share one square in the corner: the upper half goes up, the lower half
    // down. Each works only if draw_comment found text in that direction.
    if (x < 15) {
        if (y >= 8 && y < 15 && more_below) return HIT_COMMENT_DOWN;
        if (y < 7 && scrolled) return HIT_COMMENT_UP;
    }
    if (tbox_shown && y < 15 && x > W - 30 && x < W - 15) {
        comment_view ^= 1;
        return HIT_TBOX;
    }
    return HIT_NONE;
}

// Makes sure that at least four circles fit above each other. With H - W - 12 at 80 and sp 30, the
// radius 15 would fit only two, so it becomes 80 / 20 = 4. It never falls below 1, since later
// code divides by it. The old circles are dropped, so none can be hit until they are drawn again.
void TopBoxes::layout(int sp, int a, int s, int c) {
    radius = sp / 2;
    circle_count = 0;
    circle_x.clear();
    circle_y.clear();
    a_state = (unsigned char)a;
    s_state = (unsigned char)s;
    c_state = (unsigned char)c;
    if (radius < 1 || (H - W - 12) / (2 * radius) < 4) radius = (H - W - 12) / 20;
    if (radius < 1) radius = 1;
}

void TopBoxes::set_size(int n, int ox, int sp) {
    size = n;
    origin_x = ox;
    spacing = sp;
    // The board's width has changed, so the arrows are placed afresh even during a game.
    place_arrows(true);
}

void TopBoxes::relayout_panel(int sp, int a, int s, int c, int n, int ox, int sp2,
                              const GameNode *node) {
    // The order matters: draw_variations needs the radius from layout. Its 0 starts the comment at
    // the top again.
    layout(sp, a, s, c);
    set_size(n, ox, sp2);
    draw_variations(node, 0);
}

// The arrows sit around the move number in the middle of the bottom row;
// during a game they only move outward so that a tap target never jumps
// under the finger as the number grows.
void TopBoxes::place_arrows(bool force) {
    int moves = moves_shown < 0 ? 0 : moves_shown;
    int L = (int)number_text(moves).size();
    // Centres the number and its arrows in the space between the two counters. With origin_x 10, a
    // board width of 180, widths 4 and 6 and a two-digit number, (180 - 72 - 42) / 2 = 33, so the
    // left arrow starts at 10 + 33 + 24 = 67 and the right one at 67 + 12 + 24 = 103.
    int t = origin_x + (spacing * (size - 1) - (white_width + black_width + L) * 6 - 42) / 2 +
            black_width * 6;
    int u = t + L * 6 + 24;
    if (force || !started) {
        start_x = t;
        end_x = u;
    } else {
        if (t < start_x) start_x = t;
        if (u > end_x) end_x = u;
    }
}

void TopBoxes::draw_score_line(int b, int w) {
    window->clear_rect(0, 0, W - 15, H - W - 12);
    window->draw_text(((W - 15) / 12) * 6 - 48, ((H - W) / 24) * 12 - 12, "Mark dead stones");
    std::string t = score_text(b, w, half_point);
    window->clear_rect(0, ((H - W) / 24) * 12 + 1, W - 15, 12);
    window->draw_text((((W - 15) / 12) - (int)t.size() / 2) * 6, ((H - W) / 24) * 12 + 12,
                      t.c_str());
}

void TopBoxes::draw_black_count() {
    // Clears with the width of the text drawn last time, before the new one is stored; going from
    // 100 to 99 would otherwise leave a digit behind. The width is in characters, the digits and 3
    // for the label.
    window->clear_rect(origin_x, H - W - 11, black_width * 6, 12);
    window->draw_text(origin_x, H - W, "B:");
    std::string t = number_text(black_shown);
    window->draw_text(origin_x + 15, H - W, t.c_str());
    black_width = (int)t.size() + 3;
}

void TopBoxes::draw_white_count() {
    std::string t = number_text(white_shown);
    if (half_point) t += ".5";
    // White's count ends at the board's right edge, so its label moves left as the number grows.
    // The half point adds two characters.
    int right = origin_x + spacing * (size - 1), len = (int)t.size();
    window->clear_rect(right - white_width * 6, H - W - 11, white_width * 6, 12);
    window->draw_text(right - len * 6 - 15, H - W, "W:");
    window->draw_text(right - len * 6, H - W, t.c_str());
    white_width = len + 3;
}

// Clears what lies between the two counters, so both widths must be current: draw and status call
// this after the counts.
void TopBoxes::draw_move_number() {
    window->clear_rect(origin_x + black_width * 6, H - W - 11,
                       spacing * (size - 1) - (black_width + white_width) * 6, 12);
    std::string t = number_text(moves_shown);
    int L = (int)t.size();
    place_arrows(false);
    window->draw_text((end_x - start_x - L * 6 - 18) / 2 + start_x + 18, H - W, t.c_str());
    if (started && !scoring) {
        window->draw_text(start_x, H - W, "< <");
        window->draw_text(start_x + 2, H - W, "<");
        window->draw_text(end_x, H - W, "> >");
        window->draw_text(end_x + 10, H - W, ">");
    }
}

void TopBoxes::draw_check_boxes() {
    struct Box {
        int x;
        const char *label;
        int lx;
        unsigned char on;
        int p;
    } boxes[3] = {{22, "a", 34, a_state, 15},
                  {W - 45, "s", W - 54, s_state, W - 52},
                  {c_box_x, "c", c_box_x + 11, c_state, c_box_x - 7}};
    for (auto &b : boxes) {
        window->draw_rect(b.x, 7, 7, 7);
        window->draw_text(b.lx, 15, b.label);
        if (!b.on) continue;
        int p = b.p, q = 0;
        window->draw_line(p + 7, q + 9, p + 11, q + 15);
        window->draw_line(p + 7, q + 8, p + 11, q + 14);
        window->draw_line(p + 11, q + 15, p + 15, q + 7);
        window->draw_line(p + 11, q + 14, p + 15, q + 6);
    }
}

void TopBoxes::draw_circles(int colour, int selected) {
    int r = radius;
    for (int i = 0; i < circle_count; i++) {
        int x = circle_x[i], y = circle_y[i];
        // The selected circle stands on a filled square one pixel larger on each side. For colour
        // 0 it gets no fill of its own, only an outline.
        if (i == selected) {
            window->fill_rect(x - r - 1, y - r - 1, 2 * r + 3, 2 * r + 3);
            if (colour == 1) window->fill_circle(x - r, y - r, 2 * r, true, false);
            window->draw_circle(x - r, y - r, 2 * r, true, false);
        } else {
            window->fill_circle(x - r, y - r, 2 * r, colour == 1, false);
            window->draw_circle(x - r, y - r, 2 * r, false, false);
        }
    }
}

// d is 0 to start at the top, 2 to page back and 3 to page forward; other values keep the
// position. A page is one line less than fits, so one line stays in view: with 5 lines the start
// goes 0, 4, 8. The node must have a comment.
void TopBoxes::draw_comment(const GameNode *node, int d) {
    int L = (H - W - 27) / 12, C = (W - 15) / 6;
    if (L < 1) L = 1;
    if (d == 0)
        comment_scroll = 0;
    else if (d == 2)
        comment_scroll = comment_scroll - (L - 1) < 0 ? 0 : comment_scroll - (L - 1);
    else if (d == 3)
        comment_scroll += L - 1;
    std::vector<std::string> lines = comment_lines(node->comment, C);
    int shown = 0;
    for (int i = comment_scroll; i < (int)lines.size() && shown < L; i++, shown++)
        window->draw_text(0, 27 + 12 * shown, lines[i].c_str());
    if (comment_scroll > 0) {
        scrolled = 1;
        window->draw_rect(0, 0, 14, 14);
        window->draw_line(0, 7, 14, 7);
        window->draw_line(2, 5, 7, 2);
        window->draw_line(12, 5, 7, 2);
    }
    if (comment_scroll + shown < (int)lines.size()) {
        more_below = 1;
        window->draw_rect(0, 0, 14, 14);
        window->draw_line(0, 7, 14, 7);
        window->draw_line(2, 9, 7, 12);
        window->draw_line(12, 9, 7, 12);
    }
}

// Shows either the comment or the variations of a node. A single child is no choice and counts as
// none. If there are both, the T box appears and comment_view decides; if only one exists, it is
// shown.
void TopBoxes::draw_variations(const GameNode *node, int d) {
    tbox_shown = 0;
    scrolled = 0;
    more_below = 0;
    if (!node) return;
    int count = node->first_child ? node->first_child->count_from() : 0;
    if (count < 2) count = 0;
    if (count >= 2 && node->comment) {
        window->draw_rect(W - 29, 0, 14, 14);
        window->draw_text(W - 24, 12, "T");
        tbox_shown = 1;
    }
    if (node->comment && (comment_view == 1 || count == 0)) {
        draw_comment(node, d);
        return;
    }
    if (!node->comment && count == 0) return;
    // Lets hit test the circles that are placed below.
    comment_view = 0;
    int r = radius < 1 ? 1 : radius;
    circle_count = count;
    circle_x.assign(count, 0);
    circle_y.assign(count, 0);
    int f = (H - W - 27) / (2 * r);
    if (f < 1) f = 1;
    auto yrule = [&](int j) {
        return j < f ? 2 * r * (j % f) + r + 15 : 2 * r * (j % f) + 2 * r + 15;
    };
    if (count > f) {
        // Too many for one column: circles go in pairs of columns, f in the first and f - 1 in the
        // second, which is set half a circle lower. With f 4 and 10 circles, k is 7, so there is
        // one full pair and 3 left over. At radius 5 the columns are centred 10 left of the
        // middle, on it and 10 right of it.
        int k = 2 * f - 1, g = count / k, idx = 0;
        for (int i = 0; i < g; i++)
            for (int j = 0; j < k; j++, idx++) {
                circle_x[idx] = (W - 15) / 2 + 4 * r * i - 2 * r * g + (j >= f ? 2 * r : 0);
                circle_y[idx] = yrule(j);
            }
        for (int l = 0; idx < count; l++, idx++) {
            circle_x[idx] = (W - 15) / 2 + 2 * r * g + (l >= f ? 2 * r : 0);
            circle_y[idx] = yrule(l);
        }
    } else {
        // Shares the free height evenly above, between and below the circles. With a height of
        // 100, radius 10 and 3 circles the gap is (100 - 60) / 4 = 10, and the centres are at 35,
        // 65 and 95.
        int gap = (int)((double)((H - W - 27) - 2 * r * count) / (count + 1));
        for (int i = 0; i < count; i++) {
            circle_x[i] = (W - 15) / 2;
            circle_y[i] = r * (2 * i + 1) + gap * (i + 1) + 15;
        }
    }
    draw_circles(node->first_child->colour, node->selected);
}

// Paints the whole panel. The score comes first because it clears the area that the setup boxes
// and other parts are then drawn on.
void TopBoxes::draw(const GameNode *node) {
    if (scoring) draw_score_line(black_shown, white_shown);
    if (!started) {
        int d = (W - 115) / 3, e = (2 * W - 230) / 3;
        window->draw_rect(0, 0, 33, 14);
        window->draw_line(7, 0, 7, 14);
        window->draw_line(26, 0, 26, 14);
        window->draw_text(1, 12, "<");
        char sz[16];
        snprintf(sz, sizeof sz, "%d", size < 10 ? 9 : size);
        window->draw_text(size < 10 ? 14 : 11, 12, sz);
        window->draw_text(28, 12, ">");

        window->draw_rect(d + 33, 0, 27, 14);
        window->draw_line(d + 40, 0, d + 40, 14);
        window->draw_line(d + 53, 0, d + 53, 14);
        window->draw_text(d + 34, 12, "<");
        window->draw_text(d + 55, 12, ">");
        window->clear_rect(d + 41, 1, 12, 13);
        char hd[4] = {(char)('0' + handicap % 10), 0};
        window->draw_text(d + 45, 12, hd);

        window->draw_rect(e + 60, 0, 39, 14);
        window->draw_line(e + 67, 0, e + 67, 14);
        window->draw_line(e + 92, 0, e + 92, 14);
        window->draw_text(e + 61, 12, "<");
        window->draw_text(e + 94, 12, ">");
        window->clear_rect(e + 68, 1, 24, 13);
        std::string k = std::to_string(komi) + (half_point ? ".5" : ".0");
        window->draw_text(e + 71, 12, k.c_str());
    }
    window->draw_line(W - 15, 0, W - 1, 0);
    window->draw_line(W - 15, 14, W - 1, 14);
    if (!scoring) {
        window->draw_line(W - 15, 0, W - 15, 44);
        window->draw_line(W - 1, 0, W - 1, 44);
        window->draw_line(W - 15, 29, W - 1, 29);
        window->draw_line(W - 15, 44, W - 1, 44);
    } else {
        window->draw_line(W - 15, 0, W - 15, 14);
        window->draw_line(W - 1, 0, W - 1, 14);
    }
    for (int k = -1; k <= 1; k++) {
        window->draw_line(W - 12 + k, 3, W - 4 + k, 11);
        window->draw_line(W - 4 + k, 3, W - 12 + k, 11);
    }
    window->draw_text(W - 9, 27, mode_letter);
    if (!scoring) window->draw_text(W - 9, 42, "P");
    draw_black_count();
    draw_white_count();
    draw_move_number();
    if (conflict) window->draw_text((W - 18 * 6) / 2, H - W, "CONFLICT! REPLACE!");
    if (started && !scoring) {
        draw_check_boxes();
        // The 1 keeps the comment at the line it was scrolled to.
        draw_variations(node, 1);
        drawn_last = node;
    }
}

// Updates only what has changed since the last call. An unknown mode is reported and leaves the
// old letter in place.
void TopBoxes::status(int moves, int b, int w, int mode, const GameNode *node, int d) {
    const char *letter;
    switch (mode) {
    case 2: letter = "M"; break;
    case 3: letter = "V"; break;
    case 4: letter = "R"; break;
    case 5: letter = "A"; break;
    case 6: letter = " "; break;
    default:
        msg_error("TopBoxes->draw: ERROR: what = %d", mode);
        letter = mode_letter;
        break;
    }
    if (scoring) draw_score_line(b, w);
    if (strcmp(letter, mode_letter) != 0) {
        mode_letter[0] = letter[0];
        window->clear_rect(W - 9, 15, 6, 12);
        window->draw_text(W - 9, 27, mode_letter);
    }
    bool force = panel_redraw != 0;
    if (b != black_shown || force) {
        black_shown = b;
        draw_black_count();
    }
    if (w != white_shown || force) {
        white_shown = w;
        draw_white_count();
    }
    if (moves != moves_shown || force) {
        moves_shown = moves;
        draw_move_number();
    }
    panel_redraw = 0;
    if (conflict) {
        window->clear_rect(origin_x, H - W - 11, spacing * (size - 1), 12);
        window->draw_text((W - 18 * 6) / 2, H - W, "CONFLICT! REPLACE!");
        // The message covers the counters, so the next call has to redraw them.
        panel_redraw = 1;
    }
    // Before the game and during scoring the area above the bottom row holds other things, so it
    // is left alone unless a comment is being paged.
    if ((!started || scoring) && d != 2 && d != 3) return;
    window->clear_rect(0, 0, W - 15, H - W - 11);
    draw_check_boxes();
    // Scrolling applies only to the node already on view; another node starts at its first line.
    draw_variations(node, node == drawn_last ? d : 0);
    drawn_last = node;
}
