// paging.h - page arithmetic for lists and page groups: where the view starts after
// one page forward or back. No toolkit calls.
#ifndef HARBEL_PAGING_H
#define HARBEL_PAGING_H

// New scroll position (pixels scrolled off the top) after paging a list of
// n rows with the given heights (0-height rows allowed), viewed through a
// page_h-pixel window now scrolled to pos. direction > 0 pages forward,
// < 0 back. Forward, the new page starts at the row that the bottom edge
// cut or that begins right below it; back, the new page ends where the old
// one began, moved down to the next row start so no row is cut at its top.
// A row taller than the page moves the view by page_h. The result lies in
// 0 .. max(0, total - page_h). With heights NULL (or n 0) the list is one
// block of total pixels and the view moves by page_h.
int page_position(const int *heights, int n, int total, int pos, int page_h, int direction);

// 1 when paging in that direction would move the view, else 0.
int page_possible(int total, int pos, int page_h, int direction);

#endif
