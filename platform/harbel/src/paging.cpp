// paging.cpp - page arithmetic: rows are kept whole where a page boundary allows it.
#include "harbel/paging.h"

static int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

int page_possible(int total, int pos, int page_h, int direction) {
    int maxpos = total - page_h > 0 ? total - page_h : 0;
    if (direction > 0) return pos < maxpos;
    if (direction < 0) return pos > 0;
    return 0;
}

int page_position(const int *heights, int n, int total, int pos, int page_h, int direction) {
    if (page_h < 1) page_h = 1;
    if (heights && n > 0) {
        total = 0;
        for (int i = 0; i < n; i++) total += heights[i] > 0 ? heights[i] : 0;
    }
    int maxpos = total - page_h > 0 ? total - page_h : 0;
    pos = clamp(pos, 0, maxpos);
    if (direction == 0) return pos;
    int want;
    if (direction > 0) {
        int target = pos + page_h;
        want = target;
        if (heights && n > 0) {
            // last row start at or above the target: the row the edge cut
            int top = 0;
            for (int i = 0; i < n && top <= target; i++) {
                want = top;
                top += heights[i] > 0 ? heights[i] : 0;
            }
            if (top <= target) want = target;
            if (want <= pos) want = target;
        }
    } else {
        int target = pos - page_h;
        want = target;
        if (target > 0 && heights && n > 0) {
            // first row start at or below the target
            int top = 0;
            for (int i = 0; i < n && top < target; i++) top += heights[i] > 0 ? heights[i] : 0;
            want = top;
            if (want >= pos) want = target;
        }
    }
    return clamp(want, 0, maxpos);
}
