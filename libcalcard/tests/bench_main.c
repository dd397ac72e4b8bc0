/*
 * bench_main.c - builds the benchmark's text, then times parsing it and
 * writing it back.
 * Usage: calcard_bench make FILE   writes 4000 VTODOs and a card with a
 *                                  1 MB base64 photo to FILE
 *        calcard_bench run FILE    parses FILE and writes it back, and
 *                                  prints the times
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "calcard.h"

#define TODOS 4000
#define PHOTO_BYTES (1024 * 1024)

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int make(const char *path) {
    vobject *cal = vobject_new("VCALENDAR");
    vobject_add_prop_text(cal, "VERSION", "1.0");
    char text[160];
    for (int i = 0; i < TODOS; i++) {
        vobject *todo = vobject_add_prop(cal, "VTODO");
        snprintf(text, sizeof text, "2002%02d%02d", i % 12 + 1, i % 28 + 1);
        vobject_add_prop_text(todo, "DUE", text);
        vobject_add_prop_text(todo, "STATUS", i % 3 ? "NEEDS-ACTION" : "COMPLETED");
        snprintf(text, sizeof text, "Item %d: buy milk; eggs and bread\nfrom the corner shop", i);
        vobject_add_prop(vobject_add_prop_text(todo, "DESCRIPTION", text), "QUOTED-PRINTABLE");
        snprintf(text, sizeof text, "%d", i % 5 + 1);
        vobject_add_prop_text(todo, "PRIORITY", text);
        snprintf(text, sizeof text, "%d", 1015000000 + i);
        vobject_add_prop_text(todo, "UID", text);
    }
    vobject *card = vobject_new("VCARD");
    vobject_add_prop_text(card, "VERSION", "2.1");
    vobject_add_prop_text(card, "FN", "John Doe");
    unsigned char *photo = malloc(PHOTO_BYTES);
    if (!photo) return 1;
    unsigned seed = 1;
    for (int i = 0; i < PHOTO_BYTES; i++) {
        seed = seed * 1103515245u + 12345u;
        photo[i] = (unsigned char)(seed >> 16);
    }
    vobject *p = vobject_add_prop_raw_take(card, "PHOTO", photo, PHOTO_BYTES);
    vobject_set_text(vobject_add_prop(p, "ENCODING"), "BASE64");
    vobject_set_text(vobject_add_prop(p, "TYPE"), "JPEG");
    vobject_list_append(&cal, card);
    vobject_list_write_file(path, cal);
    vobject_list_free(cal);
    vobject_clear_names();
    return 0;
}

static int run(const char *path) {
    double t0 = now_ms();
    vobject *list = vobject_parse_file(path);
    double t1 = now_ms();
    if (!list) {
        fprintf(stderr, "calcard_bench: %s does not parse\n", path);
        return 1;
    }
    size_t length = 0;
    char *text = vobject_list_write_mem(NULL, &length, list);
    double t2 = now_ms();
    int todos = 0;
    vobject_iter it;
    vobject_iter_init(&it, list);
    while (vobject_iter_more(&it))
        todos += strcmp(vobject_name(vobject_iter_next(&it)), "VTODO") == 0;
    const vobject *photo = vobject_find_prop(vobject_list_next(list), "PHOTO");
    unsigned long bytes = vobject_ulong(vobject_find_prop(photo, "DATASIZE"));
    printf("libcalcard: parse %.1f ms, write back %.1f ms (%d VTODO, photo of "
           "%lu bytes, %zu bytes written)\n",
           t1 - t0, t2 - t1, todos, bytes, length);
    free(text);
    vobject_list_free(list);
    vobject_clear_names();
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "make") == 0) return make(argv[2]);
    if (argc == 3 && strcmp(argv[1], "run") == 0) return run(argv[2]);
    fprintf(stderr, "Usage: calcard_bench make|run FILE\n");
    return 1;
}
