/*
 * exercise.c - one input through every path of the library: parse, dump,
 * write, and parse the written text again, to the same fields.  Shared by the fuzz target and
 * by the test that replays the corpus.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "calcard.h"
#include "exercise.h"

/* The node's text (a copy), or NULL when it holds none. */
static char *text_of(const vobject *node) {
    if (vobject_kind(node) == VALUE_WIDE) return wide_to_text(vobject_wide(node));
    if (vobject_kind(node) == VALUE_TEXT) return strdup(vobject_text(node));
    return NULL;
}

/* Both without text, or with the same text. */
static int same_text(const vobject *a, const vobject *b) {
    char *x = a ? text_of(a) : NULL, *y = b ? text_of(b) : NULL;
    int same = x && y ? strcmp(x, y) == 0 : x == y;
    free(x);
    free(y);
    return same;
}

/* The values of properties, and the field texts of N, ADR, ORG and the
 * alarms, read back as they were read.  (Other parts of a tree may come back changed by
 * design: the writer adds the encoding a value needs, and a parameter
 * named like a field is one.)  Rings are compared while their names line
 * up. */
static void same_fields(const vobject *a, const vobject *b, const char *written) {
    vobject_iter ia, ib;
    vobject_iter_init(&ia, a);
    vobject_iter_init(&ib, b);
    while (vobject_iter_more(&ia) && vobject_iter_more(&ib)) {
        const vobject *pa = vobject_iter_next(&ia), *pb = vobject_iter_next(&ib);
        const char *name = vobject_name(pa);
        if (!name || !vobject_name(pb) || strcmp(name, vobject_name(pb)) != 0) return;
        const prop_info *row = prop_lookup(name);
        if (row && (row->flags & PROP_BLOCK)) {
            same_fields(pa, pb, written);
            continue;
        }
        int same = same_text(pa, pb);
        for (const char *const *f = row ? row->fields : NULL; f && *f && same; f++) {
            const vobject *fa = vobject_find_prop(pa, *f);
            same =
                !fa || vobject_kind(fa) == VALUE_NONE || same_text(fa, vobject_find_prop(pb, *f));
        }
        if (!same) {
            fprintf(stderr, "%s reads back changed from:\n%s\n", name, written);
            vobject_print(stderr, pa);
            vobject_print(stderr, pb);
            abort();
        }
    }
}

void calcard_exercise(const unsigned char *data, size_t size) {
    static FILE *sink;
    if (!sink) sink = fopen("/dev/null", "w");
    vobject *list = vobject_parse_buffer((const char *)data, size);
    if (list) {
        /* The dump's indentation grows with depth; keep big inputs fast. */
        if (size < 2048)
            for (vobject *o = list; o; o = vobject_list_next(o)) vobject_print(sink, o);
        size_t length = 0;
        char *text = vobject_list_write_mem(NULL, &length, list);
        if (!text) abort();
        /* What the writer emits must read back, to the same trees. */
        vobject *again = vobject_parse_buffer(text, length);
        if (!again) abort();
        /* A NUL ends a text value where it stands: such input is not
         * compared. */
        if (!memchr(data, 0, size))
            for (vobject *a = list, *b = again; a && b;
                 a = vobject_list_next(a), b = vobject_list_next(b))
                same_fields(a, b, text);
        vobject_list_free(again);
        free(text);
        vobject_list_free(list);
    }
    vobject_clear_names();
}
