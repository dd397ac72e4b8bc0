// panel_test.cpp - TopBoxes: hit codes, comment lines and the variation circles.
#include <gtest/gtest.h>

#include <set>

#include "game_node.h"
#include "go_window.h"
#include "top_boxes.h"

TEST(Panel, CommentLinesBreakAtSpaces) {
    std::string text = "The quick brown fox jumps over the lazy dog and then runs off far";
    // The cut at 60 characters falls inside "off", so the lines are 19, 23 and 16 characters long.
    // The space at each break belongs to neither line, which is why joined puts one back; the one
    // after the last line is dropped by substr.
    text.resize(60);
    auto lines = comment_lines(text.c_str(), 24);
    ASSERT_EQ(lines.size(), 3u);
    std::string joined;
    for (auto &l : lines) {
        EXPECT_LE(l.size(), 24u);
        joined += l + " ";
    }
    EXPECT_EQ(joined.substr(0, 60), text);
    EXPECT_EQ(lines[0], "The quick brown fox");
    // Line feeds end lines; a word longer than a line is cut.
    auto l2 = comment_lines("ab\ncd\n"
                            "abcdefghijklmnopqrstuvwxyz0123",
                            24);
    ASSERT_EQ(l2.size(), 4u);
    EXPECT_EQ(l2[0], "ab");
    // The last word has 30 characters, so it is cut after 24 and the other 6 get a line of their
    // own.
    EXPECT_EQ(l2[2], "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(l2[3], "yz0123");
    // A full line followed by a line feed still breaks at its last space; a
    // full line without a space takes the line feed as its end.
    auto l3 = comment_lines("aaaaaaaaaa bbbbbbbbbbbbb\nc", 24);
    EXPECT_EQ(l3, (std::vector<std::string>{"aaaaaaaaaa", "bbbbbbbbbbbbb", "c"}));
    auto l4 = comment_lines("abcdefghijklmnopqrstuvwx\nc", 24);
    EXPECT_EQ(l4, (std::vector<std::string>{"abcdefghijklmnopqrstuvwx", "c"}));
}

TEST(Panel, SetupAndStripHitCodes) {
    GoWindow win;
    TopBoxes p(19, 1, &win);
    struct {
        int x, y, code;
    } cases[] = {{3, 5, HIT_SIZE_DOWN}, {30, 5, HIT_SIZE_UP},     {50, 5, HIT_HANDICAP_DOWN},
                 {60, 5, HIT_NONE},     {72, 5, HIT_HANDICAP_UP}, {93, 5, HIT_KOMI_DOWN},
                 {125, 5, HIT_KOMI_UP}, {150, 5, HIT_QUIT},       {150, 20, HIT_MODE},
                 {150, 35, HIT_PASS},   {150, 50, HIT_NONE},      {110, 5, HIT_NONE}};
    for (auto &c : cases) EXPECT_EQ(p.hit(c.x, c.y), c.code) << c.x << "," << c.y;
    // The same point gave HIT_NONE above: the rotate box answers only once there is a handicap.
    p.set_handicap(2);
    EXPECT_EQ(p.hit(60, 5), HIT_ROTATE);
    p.start_game();
    EXPECT_EQ(p.hit(25, 10), HIT_AUTOSAVE);
    EXPECT_EQ(p.a_state, 1);
    EXPECT_EQ(p.hit(160 - 42, 10), HIT_SOUND);
    EXPECT_EQ(p.hit(p.c_box_x + 2, 10), HIT_COORDS);
}

TEST(Panel, VariationCirclesAndTBox) {
    GoWindow win;
    TopBoxes p(19, 1, &win);
    p.start_game();
    p.layout(8, 0, 0, 1);
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    root.append_move(1, 1, 0, 1, nullptr);
    p.draw_variations(&root, 0);
    EXPECT_EQ(p.circle_count, 0); // one child: no circles
    root.append_move(2, 2, 0, 1, nullptr);
    p.draw_variations(&root, 0);
    ASSERT_EQ(p.circle_count, 2);
    // Over a circle hit() returns the index of the child, so the second circle gives 1. A point
    // exactly one radius from the centre still counts as inside.
    EXPECT_EQ(p.hit(p.circle_x[1], p.circle_y[1]), 1);
    EXPECT_EQ(p.hit(p.circle_x[0] + p.radius, p.circle_y[0]), 0);

    root.set_comment("a note");
    p.comment_view = 1;
    // With comment_view set and a comment on the node, the T box is shown. Hitting it clears
    // comment_view, so the next draw brings back the two circles.
    p.draw_variations(&root, 0);
    EXPECT_EQ(p.tbox_shown, 1);
    EXPECT_EQ(p.hit(160 - 22, 5), HIT_TBOX);
    EXPECT_EQ(p.comment_view, 0);
    p.draw_variations(&root, 0);
    EXPECT_EQ(p.circle_count, 2);
    // root is on the stack, so only the nodes below it are freed.
    GameNode::destroy_tree(root.first_child);
}

TEST(Panel, SixChildrenWithRoomForFourStagger) {
    GoWindow win;
    TopBoxes p(19, 1, &win);
    p.start_game();
    p.layout(12, 0, 0, 1); // radius 6: (80 - 27) / 12 = 4 per column
    GameNode root(-1, -1, 1, 1, nullptr, nullptr);
    for (int i = 0; i < 6; i++) root.append_move(i, 0, 0, 1, nullptr);
    p.draw_variations(&root, 0);
    ASSERT_EQ(p.circle_count, 6);
    std::set<int> xs;
    for (int i = 0; i < 6; i++) xs.insert(p.circle_x[i]);
    EXPECT_EQ(xs.size(), 2u);
    // Four circles fill the first column, so index 4 opens the second, one diameter (12) to the
    // right.
    EXPECT_EQ(p.circle_x[4] - p.circle_x[0], 12);
    EXPECT_EQ(p.circle_y[4] - p.circle_y[0], 6); // the second column sits half a circle lower
    // Every centre must give its own index, so the staggered columns may not cover each other's
    // centres.
    for (int i = 0; i < 6; i++) EXPECT_EQ(p.hit(p.circle_x[i], p.circle_y[i]), i);
    GameNode::destroy_tree(root.first_child);
}

TEST(Panel, ModeLetterErrorIsReported) {
    GoWindow win;
    TopBoxes p(19, 1, &win);
    testing::internal::CaptureStderr();
    // The 9 is not a known mode code and has to come back unchanged in the message.
    p.status(0, 0, 6, 9, nullptr, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TopBoxes->draw: ERROR: what = 9\n");
}
