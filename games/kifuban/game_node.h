// game_node.h - game-record tree: the root is the position before the first move, every
// other node one move (a stone or a pass) with an optional comment; the
// children of a node are the variations after it.
#ifndef KIFUBAN_GAME_NODE_H
#define KIFUBAN_GAME_NODE_H

// Move result of a pass node.
enum { RESULT_PASS = 64 };

class GameNode {
  public:
    GameNode *first_child;
    int x, y;             // point of the move; a pass is (0,0) when played, (-1,-1) when read
    int result;           // move result bits; 1 = not replayed yet, 64 = pass
    unsigned char colour; // 0 black, 1 white
    int selected;         // index of the child that continues the shown line
    char *comment;        // owned, or NULL
    GameNode *parent;
    GameNode *next_sibling;

    // All links empty except parent; the comment (may be NULL) is copied.
    GameNode(int x, int y, int colour, int result, GameNode *parent, const char *comment);
    // Frees only this node's comment; use destroy_tree for a whole chain.
    ~GameNode();

    bool is_pass() const { return result == RESULT_PASS; }
    // Replaces the comment with a copy of text (NULL removes it).
    void set_comment(const char *text);

    // The child at index selected, or NULL without children.
    GameNode *selected_child() const;
    // Follows index next-sibling links from first; NULL when the chain ends first.
    static GameNode *child_at(GameNode *first, int index);
    // Sets the parent of every node of the chain starting at first.
    static void set_parent(GameNode *first, GameNode *parent);

    // Puts a new node between this node and all its children; returns it.
    GameNode *insert(int x, int y, int colour, int result);
    // Finds or adds the child for the move, selects it and returns it.
    GameNode *append_move(int x, int y, int colour, int result, const char *comment);
    // The child search of append_move: returns the index of the matching or
    // newly added child. A pass only matches a pass.
    int find_or_add(GameNode *first, int x, int y, int colour, int result, const char *comment);
    // Selects the longest line at every branch below this node; returns its
    // length. Iterative, so a record of any depth is safe.
    int select_longest();
    // Nodes from this one to the end of its sibling chain, itself included.
    int count_from() const;

    // Frees node, all its descendants and its later siblings (iteratively),
    // and clears the parent's first-child link when it pointed at node.
    static void destroy_tree(GameNode *node);
};

#endif
