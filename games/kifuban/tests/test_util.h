// test_util.h - helpers shared by the recorder's tests.
#ifndef KIFUBAN_TESTS_TEST_UTIL_H
#define KIFUBAN_TESTS_TEST_UTIL_H

#include <string>

class Board;
class GameNode;

// Compact text of a tree: moves as B[pd], passes as B[], comments as
// {text}, variations in parentheses, the selected child marked with '*'
// when a node has several.
std::string tree_string(const GameNode *root);
// Plays the line of first children (or selected children) on board;
// returns the number of moves refused.
int replay_line(Board &board, GameNode *root, bool selected, int *black, int *white);
std::string read_file(const std::string &path);
// Loads text as a game file, saves it and loads the saved text again.
// Returns "" when text does not load or the saved text loads to the same
// game and saves to the same text; otherwise what differs, both ways.
std::string reload_difference(const std::string &text);

#endif
