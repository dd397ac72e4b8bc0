// tree_test.cpp - game-record tree: appending, variations, insertion, longest line.
#include <gtest/gtest.h>

#include "game_node.h"
#include "test_util.h"

// The point alone identifies a stone: the second append has another colour, yet it reuses the
// node, which takes over colour 1 and result 129.
TEST(Tree, AppendSamePointTwiceKeepsOneSelectedChild) {
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    root.append_move(3, 3, 0, 1, nullptr);
    GameNode *n = root.append_move(3, 3, 1, 129, nullptr);
    EXPECT_EQ(root.first_child->count_from(), 1);
    EXPECT_EQ(root.selected_child(), n);
    EXPECT_EQ(n->result, 129);
    EXPECT_EQ(n->colour, 1);
    GameNode::destroy_tree(root.first_child);
}

TEST(Tree, VariationsSelectAndKeepComments) {
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *a = root.append_move(3, 3, 0, 1, nullptr);
    GameNode *b = root.append_move(4, 4, 0, 1, "second");
    EXPECT_EQ(root.selected, 1);
    EXPECT_STREQ(b->comment, "second");
    // Playing an existing variation again returns its node and selects it, but the comment passed
    // along is dropped.
    EXPECT_EQ(root.append_move(3, 3, 0, 1, "ignored"), a);
    EXPECT_EQ(root.selected, 0);
    EXPECT_EQ(a->comment, nullptr);
    EXPECT_EQ(b->parent, &root);
    GameNode::destroy_tree(root.first_child);
    // destroy_tree also clears the parent's link, so a root on the stack keeps no pointer to freed
    // nodes.
    EXPECT_EQ(root.first_child, nullptr);
}

// A pass is recognised by its result and not by its coordinates: (0,0) and (-1,-1) are one pass,
// while the stone at (0,0) stays a separate child.
TEST(Tree, PassNeverMergesWithMoveAtCorner) {
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    root.append_move(0, 0, 0, 1, nullptr);           // stone at 1-1
    root.append_move(0, 0, 0, RESULT_PASS, nullptr); // pass played here
    EXPECT_EQ(root.first_child->count_from(), 2);
    EXPECT_EQ(root.selected, 1);
    // A pass read from a file is the same pass.
    root.append_move(-1, -1, 0, RESULT_PASS, nullptr);
    EXPECT_EQ(root.first_child->count_from(), 2);
    EXPECT_EQ(root.selected, 1);
    GameNode::destroy_tree(root.first_child);
}

// The inserted node becomes the only child and takes over the selected index along with the
// children, so the line through c[1] stays the current one.
TEST(Tree, InsertTakesOverAllChildren) {
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *c[3];
    for (int i = 0; i < 3; i++) c[i] = root.append_move(i, 0, 0, 1, nullptr);
    root.selected = 1;
    GameNode *n = root.insert(9, 9, 1, 1);
    EXPECT_EQ(root.first_child, n);
    EXPECT_EQ(n->count_from(), 1);
    EXPECT_EQ(root.selected, 0);
    EXPECT_EQ(n->first_child->count_from(), 3);
    for (auto *k : c) EXPECT_EQ(k->parent, n);
    EXPECT_EQ(n->selected_child(), c[1]);
    GameNode::destroy_tree(root.first_child);
}

TEST(Tree, SelectLongestPrefersFirstOfEqualLines) {
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *a = root.append_move(0, 0, 0, 1, nullptr);
    a->append_move(1, 1, 1, 1, nullptr);
    GameNode *b = root.append_move(2, 2, 0, 1, nullptr);
    b->append_move(3, 3, 1, 1, nullptr);
    // Both lines have two moves, so the first is kept. One more move under b makes 3 against 2 and
    // moves the selection to 1.
    EXPECT_EQ(root.select_longest(), 2);
    EXPECT_EQ(root.selected, 0);
    b->first_child->append_move(4, 4, 0, 1, nullptr);
    EXPECT_EQ(root.select_longest(), 3);
    EXPECT_EQ(root.selected, 1);
    EXPECT_EQ(b->next_sibling, nullptr);
    EXPECT_EQ(b->count_from(), 1);
    GameNode::destroy_tree(root.first_child);
}

TEST(Tree, CommentBufferIsCopied) {
    char text[] = "hello";
    GameNode n(1, 1, 0, 1, nullptr, text);
    text[0] = 'j';
    EXPECT_STREQ(n.comment, "hello");
}

TEST(Tree, DeepLinesNeitherRecurseNorLeak) {
    GameNode *root = new GameNode(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *n = root;
    for (int i = 0; i < 300000; i++) {
        n = n->append_move(i % 19, (i / 19) % 19, i & 1, 1, nullptr);
        if (i % 1000 == 0) n->parent->append_move(18, 18, i & 1, 1, nullptr); // a side line
        // A side line appended last takes the selection, so it is set back to the main line.
        n->parent->selected = 0;
    }
    EXPECT_EQ(root->select_longest(), 300000);
    GameNode::destroy_tree(root);
}
