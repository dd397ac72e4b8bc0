// columns.h - column geometry of a browser row, worked out from a column-width array.
// No toolkit calls: the browsers use these, and so can tests and callers
// that need the arithmetic without a widget.
#ifndef HARBEL_COLUMNS_H
#define HARBEL_COLUMNS_H

// Entries of a column-width array: a value greater than 0 is a width in
// pixels, COLUMN_HIDDEN hides the column (width 0), COLUMN_REST gives the
// column whatever width the other columns leave, and 0 ends the array.
// Other negative values count as hidden.
enum { COLUMN_HIDDEN = -999, COLUMN_REST = -100 };

// Number of columns: the entries before the terminating 0; 0 for NULL.
int column_count(const int *widths);

// Pixel width of column c when the row is total pixels wide. 0 for a hidden
// column and for c outside 0 .. column_count - 1. The rest (total less every
// positive entry, never below 0) is shared by the COLUMN_REST entries, the
// first ones taking the odd pixels.
int column_pixel_width(const int *widths, int total, int c);

// Distance of column c's left edge from the row's left edge: the sum of the
// pixel widths of columns 0 .. c-1, hidden ones counting 0. For c beyond the
// last column, the width of all columns.
int column_pixel_left(const int *widths, int total, int c);

// Column under the point dx pixels right of the row's left edge: the column
// whose [left, left + width) holds dx. -1 left of the row, right of the last
// column, or with no columns. A hidden column is never under a point.
int column_index_at(const int *widths, int total, int dx);

#endif
