/*
 * exercise.c - one input through every path of the library: parse, dump,
 * write, and parse the written text again.  Shared by the fuzz target and
 * by the test that replays the corpus.
 */
#include <stdio.h>
#include <stdlib.h>

#include "calcard.h"
#include "exercise.h"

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
        /* What the writer emits must read back. */
        vobject *again = vobject_parse_buffer(text, length);
        if (!again) abort();
        vobject_list_free(again);
        free(text);
        vobject_list_free(list);
    }
    vobject_clear_names();
}
