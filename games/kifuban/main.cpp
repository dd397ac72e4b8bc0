// kifuban: Go game recorder for the organiser's 160x240 screen.
// Usage: kifuban [game.sgf]
#include <new>

#include "go_game.h"
#include "go_window.h"
#include "message.h"

// Kept reachable for the whole run; the program ends through exit().
static GoWindow *window;
static GoGame *game;

int main(int argc, char **argv) {
    std::set_new_handler(memory_handler);
    W = 160;
    H = 240;
    window = new GoWindow();
    window->connect();
    game = new GoGame(argc, argv, window);
    if (!game->has_record()) {
        game->new_game();
        GoEvent first = game->setup_loop();
        game->start();
        game->game_loop(&first);
    }
    game->game_loop(nullptr);
}
