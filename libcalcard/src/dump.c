/*
 * dump.c - the readable dump of a tree, one indented line per node.
 */
#include <stdlib.h>
#include <string.h>

#include "calcard_private.h"

static void print_indent(FILE *stream, int blanks) {
    static char spaces[64];
    if (!spaces[0]) memset(spaces, ' ', sizeof spaces);
    while (blanks > 0) {
        int n = blanks < 64 ? blanks : 64;
        fwrite(spaces, 1, n, stream);
        blanks -= n;
    }
}

/* Text between double quotes; every line feed is followed by the
 * indentation of the value's continuation lines. */
static void print_quoted(FILE *stream, const char *text, int depth) {
    putc('"', stream);
    for (; *text; text++) {
        putc(*text, stream);
        if (*text == '\n') print_indent(stream, 4 * (depth + 2));
    }
    putc('"', stream);
}

static void print_line(FILE *stream, const vobject *n, int depth) {
    print_indent(stream, 4 * depth);
    if (n->name) fputs(n->name, stream);
    if (n->kind == VALUE_NONE) return;
    putc('=', stream);
    switch (n->kind) {
    case VALUE_TEXT: print_quoted(stream, n->value.text ? n->value.text : "", depth); break;
    case VALUE_WIDE: {
        char *text = wide_to_text(n->value.wide);
        print_quoted(stream, text ? text : "", depth);
        free(text);
        break;
    }
    case VALUE_UINT: fprintf(stream, "%d", (int)n->value.uint); break;
    case VALUE_ULONG: fprintf(stream, "%ld", (long)n->value.ulong); break;
    case VALUE_RAW: fputs("[raw data]", stream); break;
    case VALUE_OBJECT: fputs("[vobject]\n", stream); break;
    default: fputs("[unknown]", stream); break;
    }
}

/* Work still to do, kept on a stack of our own so that deep trees (a name
 * with thousands of dots) never exhaust the C stack. */
enum { FRAME_ONE, FRAME_RING, FRAME_NEWLINE };

struct frame {
    int type;
    int depth;
    const vobject *first; /* FRAME_ONE: the node; FRAME_RING: last member */
    const vobject *cur;   /* the member printed last, or NULL */
};

struct frames {
    struct frame *v;
    size_t n, cap;
};

static int frames_push(struct frames *s, int type, const vobject *first, int depth) {
    if (s->n == s->cap) {
        size_t cap = s->cap ? 2 * s->cap : 32;
        struct frame *v = realloc(s->v, cap * sizeof *v);
        if (!v) return -1;
        s->v = v;
        s->cap = cap;
    }
    s->v[s->n++] = (struct frame){type, depth, first, NULL};
    return 0;
}

/* The next node of a frame, or NULL when it is done. */
static const vobject *frame_next(struct frame *f) {
    if (f->type == FRAME_ONE) {
        if (f->cur) return NULL;
        return f->cur = f->first;
    }
    if (f->cur == f->first) return NULL;
    return f->cur = f->cur ? f->cur->next : f->first->next;
}

void vobject_print(FILE *stream, const vobject *obj) {
    if (!stream) return;
    if (!obj) {
        fputs("[NULL]\n", stream);
        return;
    }
    struct frames s = {NULL, 0, 0};
    if (frames_push(&s, FRAME_ONE, obj, 0) < 0) return;
    while (s.n) {
        struct frame *f = &s.v[s.n - 1];
        if (f->type == FRAME_NEWLINE) {
            putc('\n', stream);
            s.n--;
            continue;
        }
        const vobject *n = frame_next(f);
        if (!n) {
            s.n--;
            continue;
        }
        int depth = f->depth;
        print_line(stream, n, depth);
        if (n->kind == VALUE_OBJECT && !n->value.object) fputs("[NULL]\n", stream);
        /* Pushed in reverse: the nested object's dump, the end of this
         * node's line, then its members. */
        if (n->props && frames_push(&s, FRAME_RING, n->props, depth + 1) < 0) break;
        if (frames_push(&s, FRAME_NEWLINE, NULL, depth) < 0) break;
        if (n->kind == VALUE_OBJECT && n->value.object &&
            frames_push(&s, FRAME_ONE, n->value.object, depth + 1) < 0)
            break;
    }
    free(s.v);
}

void vobject_print_file(const char *path, const vobject *obj) {
    FILE *f = fopen(path, "w");
    if (!f) return;
    vobject_print(f, obj);
    fclose(f);
}

void vobject_list_print_file(const char *path, const vobject *list) {
    FILE *f = fopen(path, "w");
    if (!f) return;
    for (; list; list = list->next) vobject_print(f, list);
    fclose(f);
}
