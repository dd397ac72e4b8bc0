// go_game.cpp - controller: keeps the record tree and the board in step and turns taps
// and keys into moves, navigation and mode changes.
#include "go_game.h"

#include <cstdlib>
#include <string>

#include "board.h"
#include "game_info.h"
#include "game_node.h"
#include "top_boxes.h"

// Turns window events into changes of the record tree and the board. setup_loop feeds setup_tap,
// which settles size, handicap and komi; game_loop then passes on taps and keys, which reach
// play_move, forward or back. Those three move current through the tree and place or take back
// stones, so current, the board, move_count and the two counters have to change together. mode
// decides whether a played move is added, replaces the current one or is inserted before the
// following ones. While conflict is set, the move of current was refused and has no stone on the
// board.
GoGame::GoGame(int argc, char **argv, GoWindow *w)
    : current(nullptr), root(nullptr), panel(nullptr), board(nullptr), window(w), info(nullptr),
      coords_shown(1), label_size(0), line_height(0), char_width(0), spacing(8), origin_x(0),
      origin_y(0), size(19), black_counter(0), white_counter(0), move_count(0), pending_x(-1),
      pending_y(0), komi(0), handicap(0), half_point(1), mode(MODE_M), komi_preset(1), modified(0),
      autosave(0), sound(0), conflict(0), changes(0), autosave_tried(0) {
    for (int i = 0; i < 9; i++) hx[i] = hy[i] = 0;
    info = new GameInfo(argc == 2 ? argv[1] : "");
    window->open_window(info->file_name.c_str());
    window->font_metrics(&char_width, &line_height);
    label_size = line_height > char_width ? line_height : char_width;
    // reset creates the panel but leaves the board alone, since the board does not exist yet;
    // load_game uses both and so comes last.
    reset();
    board = new Board(window, char_width, line_height);
    if (argc == 2) load_game();
}

GoGame::~GoGame() {
    GameNode::destroy_tree(root);
    delete panel;
    delete board;
    delete info;
}

void GoGame::sound_beep(int kind) {
    if (sound) window->beep(kind);
}

// modified makes the quit dialog ask; the running count lets autosave_check tell a new change from
// one it has already tried to save.
void GoGame::touch() {
    modified = 1;
    changes++;
}

void GoGame::show_status() {
    panel->status(move_count, black_counter, white_counter, mode, current, 1);
}

void GoGame::reset() {
    mode = MODE_M;
    half_point = 1;
    komi_preset = 1;
    size = 19;
    GameNode::destroy_tree(root);
    root = current = nullptr;
    move_count = 0;
    pending_x = pending_y = 0;
    black_counter = white_counter = 0;
    modified = 0;
    conflict = 0;
    sound = 0;
    handicap = 0;
    delete panel;
    panel = new TopBoxes(size, half_point, window);
}

void GoGame::new_game() {
    reset();
    // Colour 1 on the root makes the first mover 1 - 1 = 0, black. With a handicap, start and
    // load_game set it to 0, so white moves first.
    root = new GameNode(-1, -1, 1, 1, nullptr, nullptr);
    komi = 6;
    white_counter = 6;
    current = root;
    relayout();
    board->refresh();
    panel->set_komi(6, half_point);
    panel->set_size(size, origin_x, spacing);
    show_status();
    panel->draw(current);
}

// k holds the whole points and h the half; the steps form a ring from 0 to 9.5 with one extra
// stop. Going up, 6 leads to k 0 with h and p set, then to 6.5, 7 and on to 9.5, which wraps to 0.
// p tells the extra stop from the plain 0.5 between 0 and 1. Going down reverses the order.
void GoGame::komi_step(bool up) {
    int &k = white_counter;
    unsigned char &h = half_point, &p = komi_preset;
    if (up) {
        if (p && k == 0)
            k = 6;
        else if (!h && k == 6)
            k = 0, h = 1, p = 1;
        else if (!h)
            h = 1, p = 0;
        else
            h = 0, k = (k + 1) % 10, p = 0;
    } else {
        if (p && k == 6)
            k = 0;
        else if (!h && k == 7)
            k = 6, h = 1, p = 1;
        else if (p && k == 0)
            k = 6, h = 0, p = 0;
        else if (!h)
            k = k - 1 < 0 ? 9 : k - 1, h = 1, p = 0;
        else
            h = 0, p = 0;
    }
}

void GoGame::setup_tap(int x, int y) {
    int code = panel->hit(x, y);
    sound_beep(code == HIT_NONE ? BEEP_REFUSE : BEEP_CLICK);
    bool size_changed = false, handicap_changed = false;
    switch (code) {
    case HIT_SIZE_DOWN:
        size = size == 19 ? 13 : size == 13 ? 9 : 19;
        size_changed = true;
        break;
    case HIT_SIZE_UP:
        size = size == 19 ? 9 : size == 9 ? 13 : 19;
        size_changed = true;
        break;
    case HIT_HANDICAP_DOWN:
        handicap--;
        // One handicap stone is not offered: down from 2 gives 0 with the default komi for the
        // size, and down from 0 wraps to 9 with white_counter 0.
        if (handicap == 1) {
            handicap = 0;
            white_counter = size == 9 ? 0 : 6;
            half_point = 1;
            komi_preset = 1;
        } else if (handicap < 0) {
            handicap = 9;
            white_counter = 0;
            half_point = 1;
            komi_preset = 1;
        }
        handicap_changed = true;
        break;
    case HIT_ROTATE: rotate_handicap(); break;
    case HIT_HANDICAP_UP:
        handicap = (handicap + 1) % 10;
        if (handicap == 1) {
            handicap = 2;
            white_counter = 0;
            half_point = 1;
            komi_preset = 1;
        } else if (handicap == 0) {
            white_counter = 6;
            half_point = 1;
            komi_preset = 1;
        }
        handicap_changed = true;
        break;
    case HIT_KOMI_DOWN: komi_step(false); break;
    case HIT_KOMI_UP: komi_step(true); break;
    default: break;
    }
    // Handicap points depend on the size, so a new size drops the handicap, restores the preset
    // komi and lays out the board again.
    if (size_changed) {
        white_counter = size == 9 ? 0 : 6;
        half_point = 1;
        komi_preset = 1;
        handicap = 0;
        relayout();
    }
    if (handicap_changed) {
        panel->set_handicap(handicap);
        place_handicap();
    }
    board->refresh();
    panel->set_size(size, origin_x, spacing);
    komi = white_counter;
    panel->set_handicap(handicap);
    panel->set_komi(komi, half_point);
    show_status();
    panel->draw(current);
}

// e is the distance of the outer points from the edge, a the matching far line and m the middle:
// 3, 15 and 9 on size 19, 2, 6 and 4 on size 9. The steps add up to h points: 5 takes the centre
// and four corners, while 3 skips the centre because its third point is a corner.
void GoGame::place_handicap() {
    int n = size, e = n < 10 ? 2 : 3, a = n - e - 1, m = n / 2, h = handicap, c = 0;
    auto add = [&](int x, int y) {
        if (c < 9) hx[c] = x, hy[c] = y, c++;
    };
    if (h % 2 == 1 && h != 3) add(m, m);
    if (h != 1 && h > 0) add(a, e), add(e, a);
    if (h > 2) add(e, e);
    if (h > 3) add(a, a);
    if (h > 5) add(e, m), add(a, m);
    if (h > 7) add(m, e), add(m, a);
    board->set_stones(hx, hy, h, 0, 0);
}

void GoGame::rotate_handicap() {
    for (int i = 0; i < handicap && i < 9; i++) {
        int x = hx[i], y = hy[i];
        // A quarter turn about the centre: on size 19 (15,3) goes to (15,15), then (3,15), (3,3)
        // and back. x and y are copied first because both results need the old pair.
        hx[i] = size - 1 - y;
        hy[i] = x;
    }
    window->fill_board_rect(0, H - W, W, W);
    board->set_stones(hx, hy, handicap, 0, 0);
}

void GoGame::start() {
    if (handicap) root->colour = 0;
    window->clear_rect(0, 0, W - 14, 15);
    panel->start_game();
    panel->set_size(size, origin_x, spacing);
    panel->draw(current);
    info->set(size, handicap, komi, half_point);
}

void GoGame::relayout() {
    int n = size;
    compute_geometry();
    window->clear_rect(0, 0, W, H);
    board->init(n, origin_x, origin_y, spacing, coords_shown);
    panel->layout(spacing, autosave, sound, coords_shown);
    panel->set_size(n, origin_x, spacing);
}

void GoGame::compute_geometry() {
    int n = size;
    // With labels the grid shifts right by half a character and up by half a line. W 200,
    // characters of 6 by 12 and size 19 give spacing 188 / 19 = 9, origin_x 22 and origin_y H -
    // 187.
    if (coords_shown) {
        spacing = (W - label_size) / n;
        origin_x = char_width / 2 + (W - spacing * (n - 1)) / 2;
        origin_y = (W - spacing * (n - 1)) / 2 + H - line_height / 2 - W;
    } else {
        // The board fills a W by W square at the bottom of the window: W 200 and size 19 give
        // spacing 10, origin_x 10 and origin_y H - 190.
        spacing = W / n;
        origin_x = (W - spacing * (n - 1)) / 2;
        origin_y = H - spacing * (n - 1) - origin_x;
    }
}

void GoGame::relayout_keep() {
    compute_geometry();
    window->clear_rect(0, 0, W, H);
    board->set_geometry(origin_x, origin_y, spacing, coords_shown);
    panel->relayout_panel(spacing, autosave, sound, coords_shown, size, origin_x, spacing, current);
    expose_redraw();
}

void GoGame::expose_redraw() {
    window->clear_rect(0, 0, W, H - W + 1);
    board->refresh();
    panel->draw(current);
    board->mark(0, 0, MARK_AGAIN, 0);
}

void GoGame::game_tap(int x, int y) {
    int code = panel->hit(x, y);
    if (code == HIT_NONE) {
        // Taps a little above the top line still count for the board. Adding 0.5 then picks the
        // nearest point: with origin_x 10 and spacing 10, an x of 34 gives column 2 and 35 gives
        // 3.
        if (y >= origin_y - spacing / 3) {
            int bx = (int)((double)(x - origin_x) / spacing + 0.5);
            int by = (int)((double)(y - origin_y) / spacing + 0.5);
            board_tap(bx, by);
        } else {
            pending_x = -1;
            sound_beep(BEEP_REFUSE);
        }
    } else if (code <= -2) {
        press_button(code);
        sound_beep(BEEP_CLICK);
    } else {
        current->selected = code;
        forward(0);
        sound_beep(BEEP_CLICK);
    }
    show_status();
}

void GoGame::board_tap(int bx, int by) {
    if (bx < 0 || by < 0 || bx >= size || by >= size) {
        pending_x = -1;
        sound_beep(BEEP_REFUSE);
        return;
    }
    if (!board->occupied(bx, by)) {
        int r = play_move(bx, by, 1);
        sound_beep(r ? BEEP_STONE : BEEP_REFUSE);
        pending_x = -1;
        return;
    }
    sound_beep(BEEP_CLICK);
    // The first tap on a stone only remembers the point; a second one on the same stone jumps to
    // the move that put it there. A handicap stone has no such move, so the jump can end at the
    // root. -1 in pending_x means nothing is remembered.
    if (bx == pending_x && by == pending_y) {
        go_to_move(bx, by);
        pending_x = -1;
    } else {
        pending_x = bx;
        pending_y = by;
    }
}

int GoGame::play_move(int x, int y, int what) {
    bool pass = what == RESULT_PASS;
    if (mode == MODE_R) {
        GameNode *c = current;
        if (c == root) return 0; // the root holds no move to replace
        int col = c->colour;
        // The old stone comes off and the parent's ko is restored first, so that the new move is
        // judged in the position before it. In a conflict, or for a pass, there is no stone to
        // remove.
        if (!conflict && !c->is_pass()) {
            board->take_back(c->x, c->y, c->result, counter(col), 0);
            board->set_ko_from(c->parent->x, c->parent->y, c->parent->result);
        }
        int r;
        if (pass) {
            board->mark(0, 0, col == 0 ? MARK_BLACK_PASS : MARK_WHITE_PASS, 0);
            r = RESULT_PASS;
            x = y = 0;
        } else {
            r = board->play(x, y, col, counter(col), 0);
        }
        if (r) {
            // The node is changed in place and keeps its children; forward then tests the next
            // move against the new position, which may set conflict again. conflict must be
            // cleared before that, because forward returns at once while it is set.
            c->result = r;
            c->x = x;
            c->y = y;
            touch();
            conflict = 0;
            panel->set_conflict(0);
            panel_redraw = 1;
            forward(0);
        } else {
            if (!conflict && !c->is_pass())
                c->result = board->play(c->x, c->y, col, counter(col), 0);
            return 0;
        }
    } else {
        int mover = 1 - current->colour;
        int r;
        if (pass) {
            // A second pass in a row opens scoring and adds no node. The root is excluded because
            // it stands for no move.
            if (current->is_pass() && current != root) {
                scoring_session();
                mode = current->first_child ? MODE_V : MODE_M;
                return 1;
            }
            board->mark(0, 0, mover == 0 ? MARK_BLACK_PASS : MARK_WHITE_PASS, 0);
            r = RESULT_PASS;
            x = y = 0;
        } else {
            r = board->play(x, y, mover, counter(mover), 0);
            if (!r) return 0;
        }
        touch();
        // insert hangs the following moves under the new node, and mode A stays on for more;
        // append_move may instead step into an existing variation with the same move. Both leave
        // current on the move just played.
        if (mode == MODE_A) {
            current = current->insert(x, y, mover, r);
        } else {
            current = current->append_move(x, y, mover, r, nullptr);
            mode = MODE_M;
            show_status();
        }
        move_count++;
    }
    if (mode != MODE_M && mode != MODE_V && !conflict && !current->is_pass())
        board->mark(current->x, current->y, mode == MODE_R ? MARK_REPLACE : MARK_INSERT, 0);
    pending_x = -1;
    return 1;
}

// Searches backwards from current, undoing moves until the latest one played at the point is
// reached. Without a match it stops at the root, which HIT_START uses by asking for (-1,-1).
void GoGame::go_to_move(int x, int y) {
    while (current != root && !(!current->is_pass() && current->x == x && current->y == y)) back(1);
    if (current != root) {
        back(1);
        forward(1);
    }
    if (current->first_child) mode = MODE_V;
    board->refresh();
}

// Returns 0 only for a conflict. At the end of the line it returns 1 without moving, so loops must
// test selected_child themselves or they would not end.
int GoGame::forward(int quiet) {
    if (!current->first_child) {
        if (conflict) return 0;
        mode = MODE_M;
        return 1;
    }
    if (conflict) return 0;
    GameNode *n = current->selected_child();
    // selected may lie past the end of the chain; the first child then takes its place.
    if (!n) {
        current->selected = 0;
        n = current->first_child;
    }
    current = n;
    if (n->is_pass()) {
        board->mark(0, 0, n->colour == 1 ? MARK_WHITE_PASS : MARK_BLACK_PASS, quiet);
    } else {
        int r = board->play(n->x, n->y, n->colour, counter(n->colour), quiet);
        if (r) {
            // The result depends on the position, and a node not replayed yet has only the
            // placeholder 1; back hands this value to take_back.
            n->result = r;
        } else {
            // The refused move becomes current and is counted although no stone was placed. Mode R
            // makes the next move replace it, and back then leaves it without a take_back.
            conflict = 1;
            panel->set_conflict(1);
            mode = MODE_R;
            move_count++;
            board->mark(n->x, n->y, MARK_CONFLICT, quiet);
            return 0;
        }
    }
    move_count++;
    if (!n->first_child) {
        if (mode != MODE_R) mode = MODE_M;
        if (mode == MODE_R && !quiet) board->mark(n->x, n->y, MARK_REPLACE, 0);
    } else if (mode == MODE_R && !quiet) {
        board->mark(n->x, n->y, MARK_REPLACE, 0);
    }
    return 1;
}

void GoGame::back(int quiet) {
    if (current == root) return;
    if (!conflict && !current->is_pass())
        board->take_back(current->x, current->y, current->result, counter(current->colour), quiet);
    if (conflict) panel_redraw = 1;
    conflict = 0;
    panel->set_conflict(0);
    move_count--;
    if (current != root) current = current->parent;
    // Stepping back restores the ko that the move now shown had set.
    if (current == root || current->is_pass())
        board->set_ko_from(-1, -1, 0);
    else
        board->set_ko_from(current->x, current->y, current->result);
    mode = MODE_V;
    if (move_count <= 0) {
        move_count = 0;
        return;
    }
    if (current->is_pass()) {
        board->mark(0, 0, current->colour == 1 ? MARK_WHITE_PASS : MARK_BLACK_PASS, 0);
    } else {
        board->mark(current->x, current->y, (current->result & MOVE_KO) ? 0 : MARK_LAST, quiet);
    }
}

// The mode button: V, R (replace) and A (insert) while there are moves
// ahead, M and R at the end of the line; the last move's mark follows.
void GoGame::cycle_mode() {
    sound_beep(BEEP_CLICK);
    bool at_root = current == root;
    if (current->first_child) {
        // Replacing needs a move to replace, so the root skips R.
        if (mode == MODE_V)
            mode = at_root ? MODE_A : MODE_R;
        else if (mode == MODE_R)
            mode = MODE_A;
        else
            mode = MODE_V;
        if (move_count == 0 || at_root || current->is_pass()) return;
        board->mark(current->x, current->y,
                    mode == MODE_A   ? MARK_INSERT
                    : mode == MODE_R ? MARK_REPLACE
                                     : MARK_LAST,
                    0);
    } else {
        if (move_count != 0 && !at_root) {
            if (mode == MODE_R) {
                mode = MODE_M;
                if (!current->is_pass()) board->mark(current->x, current->y, MARK_LAST, 0);
            } else {
                mode = MODE_R;
                if (!current->is_pass()) board->mark(current->x, current->y, MARK_REPLACE, 0);
            }
        }
        pending_x = -1;
    }
}

void GoGame::press_button(int code) {
    switch (code) {
    case HIT_AUTOSAVE: autosave ^= 1; break;
    case HIT_SOUND: sound ^= 1; break;
    case HIT_START:
        if (current != root) {
            sound_beep(BEEP_CLICK);
            go_to_move(-1, -1);
        } else {
            sound_beep(BEEP_REFUSE);
        }
        break;
    case HIT_BACK:
        if (current != root) {
            sound_beep(BEEP_CLICK);
            back(0);
        } else {
            sound_beep(BEEP_REFUSE);
        }
        break;
    case HIT_FORWARD:
        if (current->first_child) {
            sound_beep(BEEP_CLICK);
            mode = MODE_V;
            forward(0);
        } else {
            sound_beep(BEEP_REFUSE);
        }
        break;
    case HIT_END:
        if (current->first_child) {
            sound_beep(BEEP_CLICK);
            while (current->selected_child() && forward(1)) {
            }
            board->refresh();
            show_status();
        } else {
            sound_beep(BEEP_REFUSE);
        }
        break;
    case HIT_QUIT:
        sound_beep(BEEP_CLICK);
        quit_dialog();
        break;
    case HIT_MODE: cycle_mode(); break;
    case HIT_PASS:
        sound_beep(BEEP_CLICK);
        play_move(0, 0, RESULT_PASS);
        break;
    case HIT_COMMENT_DOWN:
        panel->status(move_count, black_counter, white_counter, mode, current, 3);
        break;
    case HIT_COMMENT_UP:
        panel->status(move_count, black_counter, white_counter, mode, current, 2);
        break;
    case HIT_COORDS:
        coords_shown ^= 1;
        relayout_keep();
        break;
    default: break;
    }
}

void GoGame::press_key(const GoEvent &ev) {
    int code = 0;
    if ((ev.a == KEY_PGUP || ev.a == KEY_RIGHT) && current)
        code = ev.shift ? HIT_END : HIT_FORWARD;
    else if ((ev.a == KEY_PGDN || ev.a == KEY_LEFT) && move_count != 0)
        code = ev.shift ? HIT_START : HIT_BACK;
    if (code) press_button(code);
    pending_x = -1;
    show_status();
}

void GoGame::autosave_check() {
    // Follows the changes themselves: a replaced move changes the record
    // without changing the move count. A failed save is tried again only
    // after the next change, so a full disk does not repeat the message on
    // every event.
    if (!modified || !autosave || changes == autosave_tried) return;
    autosave_tried = changes;
    // Passes the confirmed flag as 1, since there is no one to ask here. Any result but 1 leaves
    // modified set, so the quit dialog still asks.
    if (info->save(root, 1, hx, hy) == 1) modified = 0;
}

void GoGame::load_game() {
    int half = half_point;
    root = info->load(&size, &handicap, &white_counter, &half, hx, hy);
    half_point = (unsigned char)half;
    if (!root) {
        // A new game under that name, saved as it goes.
        autosave = 1;
        komi = white_counter;
        return;
    }
    komi = white_counter;
    if (handicap) root->colour = 0;
    relayout();
    board->set_stones(hx, hy, handicap, 0, 1);
    panel->set_komi(komi, half_point);
    panel->set_handicap(handicap);
    panel->set_size(size, origin_x, spacing);
    panel->start_game();
    current = root;
    panel->draw(current);
    // Replays the shown line to its end, which fills in the results of its nodes. A move that is
    // refused stops the loop with current on it and conflict set.
    while (current->selected_child() && forward(1)) {
    }
    show_status();
    board->refresh();
    start();
}

// The prompt of the quit dialog: 0 asks, 1 asks to overwrite an existing
// default file, 2 says the last save failed.
void GoGame::draw_quit_prompt(int state) {
    // quit_dialog repeats these two formulas to locate the letters, so both places must change
    // together. W 200 and H 269 give c 96 and row 24.
    int c = W / 12 * 6, row = (H - W) / 24 * 12;
    window->clear_rect(0, 0, W - 15, H - W - 12);
    if (state == 1) {
        window->draw_text((int)((W / 12 - 11.5) * 6), row - 12, "Overwrite existing file");
        std::string q = info->file_name + "?";
        window->draw_text(c - (int)q.size() * 3, row, q.c_str());
        window->draw_text(c - 18, row + 12, "Y C Q");
    } else {
        window->draw_text(c - 18 - (state == 2 ? 18 : 0), row - 12,
                          state == 2 ? "Save failed!" : "Save?");
        window->draw_text(c - 18, row + 12, "Y C N");
    }
    window->flush();
}

// Saving or declining ends the program through exit; a return from here means the user stayed in
// the game.
void GoGame::quit_dialog() {
    if (!modified) exit(0);
    int state = 0, confirmed = 0;
    draw_quit_prompt(state);
    for (;;) {
        GoEvent ev;
        window->next_event(&ev);
        if (ev.kind == EV_RESIZE || ev.kind == EV_EXPOSE) {
            if (ev.kind == EV_RESIZE)
                handle_resize(ev.a, ev.b);
            else
                expose_redraw();
            draw_quit_prompt(state);
            continue;
        }
        if (ev.kind != EV_TAP) continue;
        sound_beep(BEEP_CLICK);
        int c = W / 12 * 6, row = (H - W) / 24 * 12, x = ev.a, y = ev.b;
        if (y < row || y > row + 12) break;
        // Each letter is taken as 6 wide: with c 96, Y spans 78 to 84 and N or Q 102 to 108. The C
        // between them, like any other tap, reaches a break and cancels.
        if (x >= c - 18 && x <= c - 12) {
            int r = info->save(root, confirmed, hx, hy);
            if (r == 1) exit(0);
            if (r == 0) {
                state = 1;
                confirmed = 1;
            } else {
                // Nothing was lost: the game stays open and the user can retry.
                state = 2;
            }
            draw_quit_prompt(state);
            continue;
        }
        if (x >= c + 6 && x <= c + 12) exit(0);
        break;
    }
    window->clear_rect(0, 0, W - 16, H - W - 12);
    panel->draw(current);
}

void GoGame::scoring_session() {
    // Scoring writes into the live counters, so the game's own values are kept here, put back
    // before each new count and restored on leaving.
    int saved_b = black_counter, saved_w = white_counter;
    bool manual = false;
    board->mark(0, 0, MARK_NONE, 0);
    board->score(&black_counter, &white_counter);
    panel->enter_scoring();
    window->clear_rect(0, 0, W, H - W - 12);
    panel->status(move_count, black_counter, white_counter, MODE_SCORE, current, 1);
    panel->draw(current);
    for (;;) {
        GoEvent ev;
        window->next_event(&ev);
        if (ev.kind == EV_TAP) {
            if (ev.a >= W - 15 && ev.b < 15) {
                sound_beep(BEEP_CLICK);
                quit_dialog();
                continue;
            }
            int gx = (int)((double)(ev.a - origin_x) / spacing + 0.5);
            int gy = (int)((double)(ev.b - origin_y) / spacing + 0.5);
            if (ev.a < origin_x - spacing / 2 || ev.b < origin_y - spacing / 2 || gx >= size ||
                gy >= size) {
                sound_beep(BEEP_REFUSE);
                continue;
            }
            black_counter = saved_b;
            white_counter = saved_w;
            int r = board->score_click(gx, gy, &black_counter, &white_counter);
            sound_beep(r ? BEEP_CLICK : BEEP_REFUSE);
            manual = true;
            panel->status(move_count, black_counter, white_counter, MODE_SCORE, current, 1);
        } else if (ev.kind == EV_KEY) {
            sound_beep(BEEP_CLICK);
            if ((ev.a == KEY_LEFT || ev.a == KEY_PGDN) && move_count != 0) {
                // The first back key after manual marking throws the marks away and scores afresh;
                // without manual marks the key leaves scoring.
                if (!manual) break;
                board->clear_score_marks();
                manual = false;
                window->fill_board_rect(0, H - W, W, H);
                black_counter = saved_b;
                white_counter = saved_w;
                board->redraw();
                board->score(&black_counter, &white_counter);
                panel->status(move_count, black_counter, white_counter, MODE_SCORE, current, 1);
                board->redraw();
            }
        } else if (ev.kind == EV_RESIZE) {
            handle_resize(ev.a, ev.b);
        } else if (ev.kind == EV_EXPOSE) {
            expose_redraw();
        }
    }
    board->clear_score_marks();
    black_counter = saved_b;
    white_counter = saved_w;
    window->fill_board_rect(0, H - W, W, H);
    board->redraw();
    show_status();
    window->clear_rect(0, 0, W, H - W);
    panel->leave_scoring();
    panel->draw(current);
    board->mark(0, 0, current->colour == 1 ? MARK_WHITE_PASS : MARK_BLACK_PASS, 0);
}

void GoGame::handle_resize(int w, int h) {
    // A window too small for the panel keeps the last usable layout.
    if (w < 20 || h - 69 < 20) return;
    W = w;
    H = h;
    // The board is a square of side W, and at least 69 rows stay free above it. A window of 300 by
    // 300 gives W 231, and the 69 columns left at the right are filled.
    if (H - 69 < W) {
        W = H - 69;
        window->fill_rect(W, 0, w - W, h);
    }
    relayout_keep();
}

GoEvent GoGame::setup_loop() {
    for (;;) {
        GoEvent ev;
        window->next_event(&ev);
        if (ev.kind == EV_TAP) {
            // Only taps above the board and clear of the right edge belong to setup. Any other tap
            // ends it and is returned, so that game_loop can take it as its first event, such as
            // the first stone.
            if (ev.a < W - 16 && ev.b < H - W) {
                setup_tap(ev.a, ev.b);
                continue;
            }
            return ev;
        }
        if (ev.kind == EV_RESIZE)
            handle_resize(ev.a, ev.b);
        else if (ev.kind == EV_EXPOSE)
            expose_redraw();
    }
}

void GoGame::game_loop(const GoEvent *first) {
    GoEvent ev;
    bool have = first != nullptr;
    if (have) ev = *first;
    for (;;) {
        // Saving comes before the wait, so a change made by the last event does not have to wait
        // for the next one.
        autosave_check();
        if (!have) window->next_event(&ev);
        have = false;
        switch (ev.kind) {
        case EV_TAP: game_tap(ev.a, ev.b); break;
        case EV_KEY: press_key(ev); break;
        case EV_RESIZE: handle_resize(ev.a, ev.b); break;
        case EV_EXPOSE: expose_redraw(); break;
        default: break;
        }
    }
}
