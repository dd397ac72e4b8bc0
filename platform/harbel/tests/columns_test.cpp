// columns_test.cpp - column-width arithmetic: hidden and rest columns, hit testing.
#include <gtest/gtest.h>

#include "harbel/columns.h"

namespace {

struct WidthCase {
    int widths[8];
    int total;
    int expect[6]; // pixel widths of columns 0..5
};

TEST(Columns, PixelWidths) {
    const WidthCase cases[] = {
        // the task list at start: mark, priority, rest, three hidden
        {{14, 14, -100, -999, -999, -999, 0}, 160, {14, 14, 132, 0, 0, 0}},
        // all five columns on, date 40 wide
        {{14, 14, -100, 40, 20, 0}, 160, {14, 14, 72, 40, 20, 0}},
        // priority hidden
        {{14, -999, -100, -999, 20, 0}, 160, {14, 0, 126, 0, 20, 0}},
        // fixed columns wider than the row: the rest is 0, not negative
        {{100, -100, 100, 0}, 160, {100, 0, 100, 0, 0, 0}},
        // two rest columns share the odd pixel, the first takes it
        {{-100, 10, -100, 0}, 31, {11, 10, 10, 0, 0, 0}},
        // nothing after the terminator counts
        {{30, 0, 40, 0}, 160, {30, 0, 0, 0, 0, 0}},
        // other negative values are hidden
        {{-5, -100, 0}, 50, {0, 50, 0, 0, 0, 0}},
    };
    for (const auto &c : cases)
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(column_pixel_width(c.widths, c.total, i), c.expect[i])
                << "column " << i << " of case with total " << c.total;
}

TEST(Columns, CountAndBounds) {
    const int w[] = {14, 14, -100, -999, -999, -999, 0};
    EXPECT_EQ(column_count(w), 6);
    EXPECT_EQ(column_count(nullptr), 0);
    EXPECT_EQ(column_pixel_width(w, 160, -1), 0);
    EXPECT_EQ(column_pixel_width(w, 160, 6), 0);
    EXPECT_EQ(column_pixel_width(nullptr, 160, 0), 0);
}

TEST(Columns, LeftEdgesSkipHiddenColumns) {
    const int w[] = {14, -999, -100, 40, 20, 0};
    EXPECT_EQ(column_pixel_left(w, 160, 0), 0);
    EXPECT_EQ(column_pixel_left(w, 160, 1), 14);
    EXPECT_EQ(column_pixel_left(w, 160, 2), 14);
    EXPECT_EQ(column_pixel_left(w, 160, 3), 14 + 86);
    EXPECT_EQ(column_pixel_left(w, 160, 4), 140);
    EXPECT_EQ(column_pixel_left(w, 160, 9), 160);
}

TEST(Columns, IndexAt) {
    const int w[] = {14, -999, -100, 40, 20, 0}; // 0:[0,14) 2:[14,100) 3:[100,140) 4:[140,160)
    const struct {
        int dx, col;
    } cases[] = {
        {-1, -1}, {0, 0},   {13, 0},  {14, 2},   {99, 2},   {100, 3},
        {139, 3}, {140, 4}, {159, 4}, {160, -1}, {500, -1},
    };
    for (const auto &c : cases) EXPECT_EQ(column_index_at(w, 160, c.dx), c.col) << c.dx;
    EXPECT_EQ(column_index_at(nullptr, 160, 5), -1);
    // a summary column squeezed to 0 is never hit; the next one starts at its place
    const int squeezed[] = {80, -100, 80, 0};
    EXPECT_EQ(column_index_at(squeezed, 160, 80), 2);
}

} // namespace
