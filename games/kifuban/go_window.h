// go_window.h - display wrapper: the recorder's only contact with the X server.
//
// Every drawing call is a no-op while no display is connected, so the rules,
// scoring and panel logic run in tests without an X server.
#ifndef KIFUBAN_GO_WINDOW_H
#define KIFUBAN_GO_WINDOW_H

#include <string>

// Drawing width and height that all layout refers to (160 x 240 at start).
extern int W, H;

// One input event as the controller sees it.
struct GoEvent {
    int kind;            // 1 expose, 2 tap, 3 key, 4 resize, -1 anything else
    int a;               // tap x, key code (1 PgUp, 2 PgDn, 3 Left, 4 Right, -1), new width
    int b;               // tap y, new height
    unsigned char shift; // keys: 1 with Shift held
};

enum { EV_EXPOSE = 1, EV_TAP = 2, EV_KEY = 3, EV_RESIZE = 4, EV_OTHER = -1 };
enum { KEY_PGUP = 1, KEY_PGDN = 2, KEY_LEFT = 3, KEY_RIGHT = 4 };
enum { BEEP_STONE = 1, BEEP_CLICK = 2, BEEP_REFUSE = 3 };

struct GoWindowX; // Xlib state, private to go_window.cpp

class GoWindow {
  public:
    GoWindow();
    ~GoWindow();

    // Opens the default display; without one writes "Can't connect to
    // display!" and exits with status 1.
    void connect();
    // Creates and maps the window titled from file_name (may be NULL or "").
    // Loads the "5x7" font, falling back to "fixed" when it is missing.
    void open_window(const char *file_name);
    // Blocks for the next X event.
    void next_event(GoEvent *ev);
    void font_metrics(int *char_width, int *line_height) const;

    void draw_text(int x, int y, const char *text);
    void draw_label(int x, int y, const char *text);
    void draw_bar(int x, int y);
    void draw_point(int x, int y, bool white = false);
    void draw_line(int x1, int y1, int x2, int y2, bool white = false);
    void draw_rect(int x, int y, int w, int h, bool white = false);
    void fill_rect(int x, int y, int w, int h, bool white = false);
    void clear_rect(int x, int y, int w, int h);
    void fill_board_rect(int x, int y, int w, int h);
    void draw_circle(int x, int y, int d, bool white, bool board);
    void fill_circle(int x, int y, int d, bool white, bool board);
    void beep(int kind);
    void restore_bell();
    void flush();

    bool connected() const { return x_ != nullptr; }

    // Title for a game file: "Kifuban", then " " and the name without a
    // final ".sgf". Exposed for tests.
    static std::string make_title(const char *file_name);

  private:
    GoWindowX *x_;
    int char_width_, line_height_, ascent_, descent_;
};

#endif
