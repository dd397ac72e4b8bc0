// linebuf.cpp - splitting tonwell's input into lines.
#include "linebuf.h"

#include <string.h>

// Cuts raw input into lines inside one fixed buffer: bytes are added at len, lines are taken from
// head, and an unfinished rest moves to the front to free the tail. After each read the caller
// takes lines until none is left, then calls linebuf_drop_long().
static bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static bool is_end(char c) {
    return c == '\n' || c == '\r';
}

char *linebuf_space(LineBuffer *b, size_t *room) {
    *room = LINEBUF_SIZE - b->len;
    return b->data + b->len;
}

void linebuf_added(LineBuffer *b, size_t n) {
    b->len += n;
}

static void copy_line(const char *from, size_t n, char *line) {
    // n is at most LINEBUF_SIZE, so LF and NUL still fit in LINEBUF_LINE.
    memcpy(line, from, n);
    line[n] = '\n';
    line[n + 1] = '\0';
}

bool linebuf_take(LineBuffer *b, char *line) {
    if (b->discarding) {
        while (b->head < b->len && !is_end(b->data[b->head])) b->head++;
        // The line end itself stays and is skipped as a blank below.
        if (b->head < b->len) b->discarding = false;
    }
    while (b->head < b->len && is_blank(b->data[b->head])) b->head++;
    for (size_t i = b->head; i < b->len; i++) {
        if (is_end(b->data[i])) {
            copy_line(b->data + b->head, i - b->head, line);
            b->head = i + 1;
            return true;
        }
    }
    // The unfinished rest waits at the front.  head stays 0 when it was
    // already there, which is what linebuf_drop_long() looks at.
    if (b->head > 0) {
        memmove(b->data, b->data + b->head, b->len - b->head);
        b->len -= b->head;
        b->head = 0;
        b->moved = true;
    }
    return false;
}

bool linebuf_drop_long(LineBuffer *b) {
    // A rest of 300 bytes that has just moved gets one more round; still unfinished then, it is
    // dropped.
    bool moved = b->moved;
    b->moved = false;
    if (moved || b->len <= LINEBUF_LONG) return false;
    b->len = 0;
    b->discarding = true;
    return true;
}

bool linebuf_take_last(LineBuffer *b, char *line) {
    if (linebuf_take(b, line)) return true;
    if (b->discarding || b->len == 0) return false;
    copy_line(b->data, b->len, line);
    b->len = 0;
    return true;
}
