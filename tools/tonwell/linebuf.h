/*
 * linebuf.h - command lines out of a 512-byte input buffer.
 *
 * Input is read into the free end of the buffer; complete lines (ended by
 * LF or CR) are taken from the front.  White space before a line is
 * skipped.  An unfinished line that still waits at the front with more than
 * 256 characters is dropped, and so is the rest of it when it arrives.
 */
#ifndef TONWELL_LINEBUF_H
#define TONWELL_LINEBUF_H

#include <stddef.h>

enum {
    LINEBUF_SIZE = 512,
    LINEBUF_LONG = 256,             /* an unfinished line may wait this long */
    LINEBUF_LINE = LINEBUF_SIZE + 2 /* room for a taken line, LF and NUL */
};

struct LineBuffer {
    char data[LINEBUF_SIZE];
    size_t head;     /* start of what is not yet taken */
    size_t len;      /* bytes in data */
    bool discarding; /* the rest of a dropped line is still to come */
    bool moved;      /* the unfinished line came to the front just now */
};

/* Where the next read goes and how much fits there. */
char *linebuf_space(LineBuffer *b, size_t *room);

/* Counts n bytes read into the space. */
void linebuf_added(LineBuffer *b, size_t n);

/* Copies the next complete line into line (LINEBUF_LINE bytes), its end
 * made an LF, and NUL-terminates it.  Returns true for a line; false when
 * none is complete, after moving the unfinished rest to the front. */
bool linebuf_take(LineBuffer *b, char *line);

/* To be called once no more lines can be taken.  Returns true when an
 * unfinished line that already waited at the front was longer than
 * LINEBUF_LONG and has been dropped. */
bool linebuf_drop_long(LineBuffer *b);

/* At end of input: the unfinished last line, as linebuf_take(). */
bool linebuf_take_last(LineBuffer *b, char *line);

#endif
