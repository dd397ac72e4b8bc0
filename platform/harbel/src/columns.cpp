// columns.cpp - column-width arithmetic shared by the indexed browsers.
#include "harbel/columns.h"

// Turns a zero-terminated width array and a total width into column widths, left edges and hit
// tests, all resting on column_pixel_width so that edges and hits agree.
static bool hidden(int entry) {
    return entry <= 0 && entry != COLUMN_REST;
}

int column_count(const int *widths) {
    int n = 0;
    if (widths)
        while (widths[n] != 0) n++;
    return n;
}

int column_pixel_width(const int *widths, int total, int c) {
    int n = column_count(widths);
    if (c < 0 || c >= n) return 0;
    int e = widths[c];
    if (e > 0) return e;
    if (hidden(e)) return 0;
    int fixed = 0, rest_cols = 0, rank = 0;
    for (int i = 0; i < n; i++) {
        if (widths[i] > 0)
            fixed += widths[i];
        else if (widths[i] == COLUMN_REST) {
            if (i < c) rank++;
            rest_cols++;
        }
    }
    int rest = total - fixed;
    if (rest <= 0) return 0;
    // Leftover pixels go one each to the first sharing columns: 100 pixels over three of them give
    // 34, 33 and 33.
    return rest / rest_cols + (rank < rest % rest_cols ? 1 : 0);
}

int column_pixel_left(const int *widths, int total, int c) {
    int n = column_count(widths);
    if (c > n) c = n;
    int left = 0;
    for (int i = 0; i < c; i++) left += column_pixel_width(widths, total, i);
    return left;
}

// A column of width 0 can't be hit, and a position past the last column gives -1.
int column_index_at(const int *widths, int total, int dx) {
    if (dx < 0) return -1;
    int n = column_count(widths);
    int left = 0;
    for (int c = 0; c < n; c++) {
        int w = column_pixel_width(widths, total, c);
        if (w > 0 && dx < left + w) return c;
        left += w;
    }
    return -1;
}
