// go_game.h - the recorder's controller: setup screen, game loop, record navigation,
// modes, scoring session and the quit dialog.
#ifndef KIFUBAN_GO_GAME_H
#define KIFUBAN_GO_GAME_H

#include "go_window.h"

class Board;
class GameInfo;
class GameNode;
class TopBoxes;

enum { MODE_M = 2, MODE_V = 3, MODE_R = 4, MODE_A = 5, MODE_SCORE = 6 };

class GoGame {
  public:
    GameNode *current;
    GameNode *root;
    TopBoxes *panel;
    Board *board;
    GoWindow *window;
    GameInfo *info;
    unsigned char coords_shown;
    int label_size;
    int line_height, char_width;
    int spacing, origin_x, origin_y;
    int size;
    int hx[9], hy[9];
    int black_counter;
    int white_counter;
    int move_count;
    int pending_x, pending_y;
    int komi;
    int handicap;
    unsigned char half_point;
    int mode;
    unsigned char komi_preset;
    unsigned char modified;
    unsigned char autosave;
    unsigned char sound;
    unsigned char conflict;
    // Changes made and the change that autosave last tried to save.
    unsigned long changes, autosave_tried;

    GoGame(int argc, char **argv, GoWindow *window);
    // Frees the record, panel, board and info (the window is not owned).
    ~GoGame();

    void reset();
    void new_game();
    void start();
    void setup_tap(int x, int y);
    void game_tap(int x, int y);
    void board_tap(int x, int y);
    // Returns 1 when the move (or pass, what == RESULT_PASS) was taken, 0 when refused.
    int play_move(int x, int y, int what);
    void go_to_move(int x, int y);
    void press_button(int code);
    void cycle_mode();
    void press_key(const GoEvent &ev);
    void autosave_check();
    int forward(int quiet);
    void back(int quiet);
    void load_game();
    void relayout();
    void relayout_keep();
    bool has_record() const { return root != nullptr; }
    void expose_redraw();
    void place_handicap();
    void rotate_handicap();
    void quit_dialog();
    void scoring_session();

    // Event loops of the program entry.
    // Runs the setup screen; returns the tap that ended it.
    GoEvent setup_loop();
    [[noreturn]] void game_loop(const GoEvent *first);

    void handle_resize(int w, int h);
    int *counter(int colour) { return colour == 0 ? &black_counter : &white_counter; }
    void show_status();

  private:
    void compute_geometry();
    void sound_beep(int kind);
    void touch();
    void komi_step(bool up);
    void draw_quit_prompt(int state);
};

#endif
