// beam_send_probe.cpp - runs the beam sender for the tests: beam_send_probe LOCAL REMOTE beams a
// file, beam_send_probe --item KEY beams a stored item; prints the result.
// beam_send_probe --save SUMMARY stores a new item and prints its key.
#include <FL/Fl.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "beam_send.h"
#include "store.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: beam_send_probe LOCAL REMOTE | --item KEY\n");
        return 2;
    }
    if (strcmp(argv[1], "--save") == 0) {
        TodoItem item;
        item.summary = argv[2];
        item.priority = 2;
        int32_t key = 0;
        if (save_item(0, item, &key) != 0) return 1;
        printf("%d\n", (int)key);
        return 0;
    }
    int rc = strcmp(argv[1], "--item") == 0 ? beam_item((int32_t)atol(argv[2]))
                                            : beam_file(argv[1], argv[2]);
    printf("beam result %d\n", rc);
    return rc == 0 ? 0 : 1;
}
