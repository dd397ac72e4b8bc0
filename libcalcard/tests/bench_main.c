/*
 * bench_main.c - the benchmark's inputs and its timed runs.
 * Usage: calcard_bench todos N FILE   writes a calendar of N VTODOs to FILE
 *        calcard_bench photo FILE     writes a card with a 1 MB base64 photo
 *        calcard_bench parse FILE RUNS
 *        calcard_bench write FILE RUNS  parse, then write back to memory
 * The timed forms print one line: "<best processor ms> <objects> <max RSS KiB>",
 * where objects counts the VTODOs (or the photo's bytes).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "calcard.h"

#define PHOTO_BYTES (1024 * 1024)

/* Processor time of this process: on a loaded machine the wall clock
 * counts the waits for a processor too, which fall on the two sides
 * unevenly. */
static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* What the to-do application writes for an item, with varied values. */
static int make_todos(int n, const char *path) {
    vobject *cal = vobject_new("VCALENDAR");
    vobject_add_prop_text(cal, "VERSION", "1.0");
    char text[160];
    for (int i = 0; i < n; i++) {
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
    vobject_write_file(path, cal);
    vobject_free(cal);
    vobject_clear_names();
    return 0;
}

static int make_photo(const char *path) {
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
    vobject_write_file(path, card);
    vobject_free(card);
    vobject_clear_names();
    return 0;
}

static long count(const vobject *list) {
    long todos = 0;
    for (; list; list = vobject_list_next(list)) {
        const vobject *photo = vobject_find_prop(list, "PHOTO");
        if (photo) return (long)vobject_ulong(vobject_find_prop(photo, "DATASIZE"));
        vobject_iter it;
        vobject_iter_init(&it, list);
        while (vobject_iter_more(&it))
            todos += strcmp(vobject_name(vobject_iter_next(&it)), "VTODO") == 0;
    }
    return todos;
}

static int timed(const char *path, int runs, int write_back) {
    double best = 0;
    long objects = 0;
    for (int r = 0; r < runs; r++) {
        double t0 = now_ms();
        vobject *list = vobject_parse_file(path);
        size_t length = 0;
        char *text = write_back ? vobject_list_write_mem(NULL, &length, list) : NULL;
        double t = now_ms() - t0;
        if (!list || (write_back && !text)) {
            fprintf(stderr, "calcard_bench: %s does not parse or write\n", path);
            return 1;
        }
        objects = count(list);
        free(text);
        vobject_list_free(list);
        vobject_clear_names();
        if (r == 0 || t < best) best = t;
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("%.3f %ld %ld\n", best, objects, ru.ru_maxrss);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "todos") == 0) return make_todos(atoi(argv[2]), argv[3]);
    if (argc == 3 && strcmp(argv[1], "photo") == 0) return make_photo(argv[2]);
    if (argc == 4 && strcmp(argv[1], "parse") == 0) return timed(argv[2], atoi(argv[3]), 0);
    if (argc == 4 && strcmp(argv[1], "write") == 0) return timed(argv[2], atoi(argv[3]), 1);
    fprintf(stderr, "Usage: calcard_bench todos N FILE | photo FILE | parse|write FILE RUNS\n");
    return 1;
}
