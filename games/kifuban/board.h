// board.h - the position the recorder shows: stones, star points, ko point and the
// last-move marker; move legality, captures, take-back, drawing and scoring.
#ifndef KIFUBAN_BOARD_H
#define KIFUBAN_BOARD_H

class GoWindow;

// Move result bits returned by play() and kept in the record.
enum {
    MOVE_PLACED = 1,
    CAPT_UP = 2,
    CAPT_DOWN = 4,
    CAPT_LEFT = 8,
    CAPT_RIGHT = 16,
    MOVE_KO = 32,
    MOVE_COUNT_UNIT = 128 // result / 128 = stones captured
};

// ko_x when no point is forbidden by ko.
enum { KO_NONE = -5 };

// Marker kinds for mark(); 0..18 is the ko square (its column).
enum {
    MARK_INSERT = -8,
    MARK_CONFLICT = -7,
    MARK_REPLACE = -6,
    MARK_LAST = -5,
    MARK_BLACK_PASS = -4,
    MARK_WHITE_PASS = -3,
    MARK_NONE = -2,
    MARK_AGAIN = -1
};

// Score values of the score plane.
enum { SCORE_NONE = 0, SCORE_WHITE = 1, SCORE_BLACK = 2, SCORE_NEUTRAL = 3, SCORE_DEAD = 4 };

class Board {
  public:
    int size;
    int spacing;
    int half_spacing;
    int origin_x, origin_y;
    int ko_x, ko_y; // ko_x == KO_NONE: no ko
    int char_width;
    int line_height;
    unsigned char quiet;
    unsigned char coords_shown;
    unsigned char star[19][19];
    unsigned char stone[19][19];
    unsigned char colour[19][19];
    unsigned char search_a[19][19];
    unsigned char search_b[19][19];
    unsigned char search_c[19][19];
    unsigned char search_d[19][19];
    int score_value[19][19];
    GoWindow *window; // not owned

    // init() must run before any other call.
    Board(GoWindow *window, int char_width, int line_height);

    // Starts an empty position of n lines (above 19 becomes 19, below 1 becomes 1).
    void init(int n, int origin_x, int origin_y, int spacing, int coords_shown);
    void set_geometry(int origin_x, int origin_y, int spacing, int coords_shown);
    void refresh();
    void redraw();
    void redraw_marks();

    // Plays colour c at (x, y) (0 <= x, y < size). Returns the move result,
    // 0 when refused (board unchanged). prisoners grows by the stones taken.
    int play(int x, int y, int c, int *prisoners, int quiet);
    // Undoes the move at (x, y) that play() answered with result. Returns 1
    // when a stone was taken off, 0 for a pass/root or an empty point.
    int take_back(int x, int y, int result, int *prisoners, int quiet);
    void mark(int x, int y, int kind, int quiet);
    // Sets the ko point that the move (x, y) with this result left behind
    // (none unless the result has the ko bit); used after stepping back.
    void set_ko_from(int x, int y, int result);
    // The board then holds exactly these count stones of one colour.
    void set_stones(const int *xs, const int *ys, int count, int colour, int quiet);
    int occupied(int x, int y) const;

    void draw_stone(int x, int y, int c);
    void draw_star(int x, int y);
    void draw_score_mark(int x, int y, int v);

    // Scoring (scoring.cpp). Counters are added to.
    void score(int *black, int *white);
    int score_click(int x, int y, int *black, int *white);
    void clear_score_marks();
    void count_score(int *black, int *white);

    // Steps, public for scoring and tests.
    int no_liberties(int x, int y);
    int remove_group(int x, int y);
    void mark_group(int x, int y);
    void clear_planes(int which);
    void flood_empty(int x, int y);
    int restore_region(int x, int y, int colour);
    int lone_with_one_liberty(int x, int y);
    void repaint_point(int x, int y);

    void flood_region(int x, int y);
    int region_owner();
    void paint_region(int x, int y, int v);
    int count_group_territory(int x, int y, int c);
    void neutralise_border(int x, int y);
    void check_weak_groups();
    int resolve_region(int x, int y, int v);
    int settle_neutral(int *ox, int *oy);
    void estimate_dead();
    void mark_dead(int x, int y);

  private:
    bool on_board(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    int px(int x) const { return origin_x + x * spacing; }
    int py(int y) const { return origin_y + y * spacing; }
};

#endif
