// game_node.cpp - game-record tree operations.
#include "game_node.h"

#include <cstring>
#include <vector>

// Keeps a game record as a tree whose nodes hold a first child and a next sibling, so the
// variations after a move form a chain addressed by index. append_move uses find_or_add to look
// along that chain and stores the index it gets in selected, which selected_child later follows to
// continue the shown line. insert puts one node above the whole chain instead. Code that relinks
// nodes must keep parent, first_child and selected in agreement.
GameNode::GameNode(int x_, int y_, int colour_, int result_, GameNode *parent_, const char *text)
    : first_child(nullptr), x(x_), y(y_), result(result_), colour((unsigned char)colour_),
      selected(0), comment(nullptr), parent(parent_), next_sibling(nullptr) {
    set_comment(text);
}

GameNode::~GameNode() {
    delete[] comment;
}

void GameNode::set_comment(const char *text) {
    // The old buffer is freed before text is read, so text must not point into this node's own
    // comment.
    delete[] comment;
    comment = nullptr;
    if (!text) return;
    // Buffers grow in steps of 80 bytes, as the comment editor expects.
    size_t len = strlen(text);
    // Rounding up past len leaves room for the terminator: 79 characters get 80 bytes, 80
    // characters get 160.
    comment = new char[len / 80 * 80 + 80];
    memcpy(comment, text, len + 1);
}

GameNode *GameNode::selected_child() const {
    if (!first_child) return nullptr;
    return child_at(first_child, selected);
}

GameNode *GameNode::child_at(GameNode *first, int index) {
    GameNode *n = first;
    while (n && index-- > 0) n = n->next_sibling;
    return n;
}

void GameNode::set_parent(GameNode *first, GameNode *p) {
    for (GameNode *n = first; n; n = n->next_sibling) n->parent = p;
}

GameNode *GameNode::insert(int x_, int y_, int colour_, int result_) {
    GameNode *n = new GameNode(x_, y_, colour_, result_, this, nullptr);
    // The new node takes over the chain and the selection before this node's own fields are
    // overwritten.
    n->first_child = first_child;
    set_parent(n->first_child, n);
    n->selected = selected;
    first_child = n;
    selected = 0;
    return n;
}

// Passes match by kind alone, because played and loaded ones differ in their coordinates.
static bool same_move(const GameNode *n, int x, int y, int result) {
    bool pass = result == RESULT_PASS;
    if (n->is_pass() || pass) return n->is_pass() && pass;
    return n->x == x && n->y == y;
}

// first must not be null, since a new node is hung on the last one visited. A match takes over
// result and colour and leaves text unused.
int GameNode::find_or_add(GameNode *first, int x_, int y_, int colour_, int result_,
                          const char *text) {
    int index = 0;
    GameNode *last = nullptr;
    for (GameNode *n = first; n; n = n->next_sibling, index++) {
        if (same_move(n, x_, y_, result_)) {
            n->result = result_;
            n->colour = (unsigned char)colour_;
            return index;
        }
        last = n;
    }
    last->next_sibling = new GameNode(x_, y_, colour_, result_, this, text);
    return index;
}

GameNode *GameNode::append_move(int x_, int y_, int colour_, int result_, const char *text) {
    if (!first_child) {
        first_child = new GameNode(x_, y_, colour_, result_, this, text);
        return first_child;
    }
    selected = find_or_add(first_child, x_, y_, colour_, result_, text);
    return child_at(first_child, selected);
}

int GameNode::select_longest() {
    // Post-order walk with an explicit stack: a node's value is known once all
    // its children have been visited.
    struct Frame {
        GameNode *node;
        GameNode *child; // next child to visit
        int index, best, best_index;
    };
    std::vector<Frame> stack;
    stack.push_back({this, first_child, 0, -1, 0});
    int value = 0;
    while (true) {
        Frame &f = stack.back();
        if (f.child) {
            GameNode *c = f.child;
            stack.push_back({c, c->first_child, 0, -1, 0});
            continue;
        }
        // All children done.
        GameNode *n = f.node;
        value = n->first_child ? f.best + 1 : 0;
        if (n->first_child) n->selected = f.best_index;
        stack.pop_back();
        if (stack.empty()) return value;
        Frame &p = stack.back();
        // Starting from -1 lets a childless first child win, and the strict comparison keeps the
        // earliest of equal lines: child values 0, 2, 2 select index 1 and give the parent 3.
        if (value > p.best) {
            p.best = value;
            p.best_index = p.index;
        }
        p.index++;
        p.child = p.child->next_sibling;
    }
}

int GameNode::count_from() const {
    int n = 0;
    for (const GameNode *g = this; g; g = g->next_sibling) n++;
    return n;
}

void GameNode::destroy_tree(GameNode *node) {
    if (!node) return;
    if (node->parent && node->parent->first_child == node) node->parent->first_child = nullptr;
    std::vector<GameNode *> todo;
    todo.push_back(node);
    while (!todo.empty()) {
        GameNode *n = todo.back();
        todo.pop_back();
        // Both links are read before the node is deleted.
        if (n->next_sibling) todo.push_back(n->next_sibling);
        if (n->first_child) todo.push_back(n->first_child);
        delete n;
    }
}
