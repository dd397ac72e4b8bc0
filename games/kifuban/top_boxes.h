// top_boxes.h - the control and status panel above the board: setup selectors, check
// boxes, mode letter, pass and quit boxes, counters, move number with the
// navigation arrows, conflict text, and the comment or variation circles.
#ifndef KIFUBAN_TOP_BOXES_H
#define KIFUBAN_TOP_BOXES_H

#include <string>
#include <vector>

class GameNode;
class GoWindow;

// Hit codes of TopBoxes::hit (0 or more is a variation index).
enum {
    HIT_NONE = -1,
    HIT_AUTOSAVE = -2,
    HIT_SOUND = -3,
    HIT_SIZE_DOWN = -4,
    HIT_SIZE_UP = -5,
    HIT_HANDICAP_DOWN = -6,
    HIT_ROTATE = -7,
    HIT_HANDICAP_UP = -8,
    HIT_KOMI_DOWN = -9,
    HIT_KOMI_UP = -10,
    HIT_START = -11,
    HIT_BACK = -12,
    HIT_FORWARD = -13,
    HIT_END = -14,
    HIT_QUIT = -15,
    HIT_MODE = -16,
    HIT_PASS = -17,
    HIT_COMMENT_DOWN = -18,
    HIT_COMMENT_UP = -19,
    HIT_TBOX = -20,
    HIT_COORDS = -21
};

// Text of the score line for Black's and White's totals and the half point.
std::string score_text(int black, int white, int half_point);
// Splits a comment into display lines of at most width characters.
std::vector<std::string> comment_lines(const char *text, int width);

class TopBoxes {
  public:
    char mode_letter[2];
    int moves_shown;
    int black_shown;
    int white_shown;
    int black_width;
    int white_width;
    int start_x;
    int end_x;
    int komi;
    int c_box_x;
    unsigned char conflict;
    unsigned char half_point;
    unsigned char started;
    unsigned char scoring;
    unsigned char more_below;
    unsigned char scrolled;
    unsigned char comment_view;
    unsigned char tbox_shown;
    int size;
    int handicap;
    int spacing;
    int origin_x;
    int radius;
    int circle_count;
    std::vector<int> circle_x, circle_y;
    unsigned char a_state, s_state, c_state;
    GoWindow *window; // not owned
    const GameNode *drawn_last;

    TopBoxes(int size, int half_point, GoWindow *window);

    int hit(int x, int y);
    void layout(int spacing, int a, int s, int c);
    void set_size(int size, int origin_x, int spacing);
    void relayout_panel(int spacing, int a, int s, int c, int size, int origin_x, int spacing2,
                        const GameNode *node);
    void set_komi(int whole, int half) {
        komi = whole;
        half_point = (unsigned char)half;
    }
    void set_handicap(int count) { handicap = count; }
    void start_game() { started = 1; }
    void enter_scoring() { scoring = 1; }
    void leave_scoring() { scoring = 0; }
    void set_conflict(int on) { conflict = (unsigned char)on; }

    void draw(const GameNode *node);
    void status(int moves, int black, int white, int mode, const GameNode *node, int d);

    void draw_score_line(int black, int white);
    void draw_black_count();
    void draw_white_count();
    void draw_move_number();
    void draw_check_boxes();
    void draw_variations(const GameNode *node, int d);
    void draw_circles(int colour, int selected);
    void draw_comment(const GameNode *node, int d);

  private:
    void place_arrows(bool force);
};

// Process-wide panel state: the next status redraws the counters when set;
// the index of the first comment line shown.
extern int panel_redraw;
extern int comment_scroll;

#endif
