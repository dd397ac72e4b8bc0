// paging_test.cpp - page arithmetic: whole rows where possible, clamped at both ends.
#include <gtest/gtest.h>

#include <vector>

#include "harbel/paging.h"

namespace {

TEST(Paging, EvenRows) {
    // 50 rows of 12 pixels (600) through a 100-pixel page
    std::vector<int> h(50, 12);
    const struct {
        int pos, dir, want;
    } cases[] = {
        {0, 1, 96}, // row 9 (96..108) is cut by the edge at 100: it starts the next page
        {96, 1, 192},  {480, 1, 500},  // clamped: the last page ends with the last row
        {500, 1, 500}, {500, -1, 408}, // back: target 400, next row start 408
        {96, -1, 0},   {0, -1, 0},     {50, 0, 50},
    };
    for (const auto &c : cases)
        EXPECT_EQ(page_position(h.data(), 50, 0, c.pos, 100, c.dir), c.want)
            << c.pos << " dir " << c.dir;
}

TEST(Paging, ForwardThenBackShowsEveryRow) {
    std::vector<int> h = {30, 5, 0, 41, 12, 12, 70, 3, 3, 25, 60, 8};
    int total = 0;
    for (int v : h) total += v;
    const int page = 50;
    std::vector<int> starts;
    for (int pos = 0;;) {
        starts.push_back(pos);
        int next = page_position(h.data(), (int)h.size(), 0, pos, page, 1);
        if (next == pos) break;
        ASSERT_GT(next, pos);
        ASSERT_LE(next, pos + page) << "a gap between pages";
        pos = next;
    }
    EXPECT_EQ(starts.back(), total - page);
    // back from the end never leaves a gap either and reaches 0
    for (int pos = starts.back(); pos > 0;) {
        int prev = page_position(h.data(), (int)h.size(), 0, pos, page, -1);
        ASSERT_LT(prev, pos);
        ASSERT_GE(prev + page, pos) << "a gap between pages";
        pos = prev;
    }
}

TEST(Paging, TallRowMovesByAPage) {
    std::vector<int> h = {10, 300, 10};
    EXPECT_EQ(page_position(h.data(), 3, 0, 10, 100, 1), 110);
    EXPECT_EQ(page_position(h.data(), 3, 0, 110, 100, -1), 10);
}

TEST(Paging, ShortListAndBlocks) {
    std::vector<int> h(3, 12);
    EXPECT_EQ(page_position(h.data(), 3, 0, 0, 100, 1), 0);
    EXPECT_EQ(page_possible(36, 0, 100, 1), 0);
    EXPECT_EQ(page_possible(36, 0, 100, -1), 0);
    // a page group: one block of pixels
    EXPECT_EQ(page_position(nullptr, 0, 500, 0, 204, 1), 204);
    EXPECT_EQ(page_position(nullptr, 0, 500, 204, 204, 1), 296);
    EXPECT_EQ(page_position(nullptr, 0, 500, 296, 204, -1), 92);
    EXPECT_EQ(page_possible(500, 296, 204, 1), 0);
    EXPECT_EQ(page_possible(500, 296, 204, -1), 1);
    EXPECT_EQ(page_possible(500, 0, 204, 1), 1);
}

} // namespace
