// main.cpp - kifuban: Go game recorder for the organiser's 160x240 screen.
// Usage: kifuban [game.sgf]
#include <cstdio>
#include <cstdlib>
#include <new>

#include "go_game.h"
#include "go_window.h"

// A failed allocation ends the program. The text goes out with fputs, which
// needs no memory, rather than through the message helper, which builds
// its line in a string.
static void memory_handler() {
    fputs("Memory problem!\n", stderr);
    exit(1);
}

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
