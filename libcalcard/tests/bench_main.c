/*
 * bench_main.c - the benchmark's inputs and its timed runs.
 * Usage: calcard_bench todos N FILE   writes a calendar of N VTODOs to FILE
 *        calcard_bench cards N FILE   writes N vCards to FILE
 *        calcard_bench photo FILE     writes a card with a 1 MB base64 photo
 *        calcard_bench time FILE RUNS parses FILE and writes it back to memory
 *                                     RUNS times
 * The timed form prints three lines:
 *   parse <ns> <ns>...       processor time of each run's parse
 *   write <ns> <ns>...       of each run's parse and write together
 *   objects <n> <max RSS KiB>
 * where n counts the cards and VTODOs (or the photo's bytes).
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
static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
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

/* A contact card as a handheld's address book writes it. */
static int make_cards(int n, const char *path) {
    vobject *list = NULL;
    char text[160];
    for (int i = 0; i < n; i++) {
        vobject *card = vobject_new("VCARD");
        vobject_add_prop_text(card, "VERSION", "2.1");
        snprintf(text, sizeof text, "Doe %d", i);
        vobject_add_prop_text(card, "N", text);
        snprintf(text, sizeof text, "John Q. Doe %d", i);
        vobject_add_prop_text(card, "FN", text);
        vobject_add_prop_text(card, "ORG", "Example Ltd.");
        snprintf(text, sizeof text, "+44 20 7946 %04d", i % 10000);
        vobject_add_prop(vobject_add_prop_text(card, "TEL", text), "WORK");
        snprintf(text, sizeof text, "john.doe%d@example.org", i);
        vobject_add_prop(vobject_add_prop_text(card, "EMAIL", text), "INTERNET");
        vobject_add_prop(vobject_add_prop_text(card, "ADR", "1 High Street, Leeds LS1 1AA"),
                         "HOME");
        snprintf(text, sizeof text, "Met at the fair, %d\nCall back on Monday", i);
        vobject_add_prop(vobject_add_prop_text(card, "NOTE", text), "QUOTED-PRINTABLE");
        vobject_list_append(&list, card);
    }
    vobject_list_write_file(path, list);
    vobject_list_free(list);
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
        if (strcmp(vobject_name(list), "VCARD") == 0) {
            todos++;
            continue;
        }
        vobject_iter it;
        vobject_iter_init(&it, list);
        while (vobject_iter_more(&it))
            todos += strcmp(vobject_name(vobject_iter_next(&it)), "VTODO") == 0;
    }
    return todos;
}

static int timed(const char *path, int runs) {
    long long *parse = calloc(runs, sizeof *parse), *write = calloc(runs, sizeof *write);
    long objects = 0;
    if (!parse || !write) return 1;
    for (int r = 0; r < runs; r++) {
        long long t0 = now_ns();
        vobject *list = vobject_parse_file(path);
        long long t1 = now_ns();
        size_t length = 0;
        char *text = list ? vobject_list_write_mem(NULL, &length, list) : NULL;
        long long t2 = now_ns();
        if (!list || !text) {
            fprintf(stderr, "calcard_bench: %s does not parse or write\n", path);
            return 1;
        }
        parse[r] = t1 - t0;
        write[r] = t2 - t0;
        objects = count(list);
        free(text);
        vobject_list_free(list);
        vobject_clear_names();
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("parse");
    for (int r = 0; r < runs; r++) printf(" %lld", parse[r]);
    printf("\nwrite");
    for (int r = 0; r < runs; r++) printf(" %lld", write[r]);
    printf("\nobjects %ld %ld\n", objects, ru.ru_maxrss);
    free(parse);
    free(write);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "todos") == 0) return make_todos(atoi(argv[2]), argv[3]);
    if (argc == 4 && strcmp(argv[1], "cards") == 0) return make_cards(atoi(argv[2]), argv[3]);
    if (argc == 3 && strcmp(argv[1], "photo") == 0) return make_photo(argv[2]);
    if (argc == 4 && strcmp(argv[1], "time") == 0) return timed(argv[2], atoi(argv[3]));
    fprintf(stderr, "Usage: calcard_bench todos N FILE | cards N FILE | photo FILE | "
                    "time FILE RUNS\n");
    return 1;
}
