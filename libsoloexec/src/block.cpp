/* block.cpp - the argument block: every word with its NUL, then one more
 * NUL.  Receivers read at most SOLOEXEC_BLOCK_MAX bytes, make room for
 * SOLOEXEC_WORDS_MAX words and end the block at its first empty word, so a
 * sender refuses anything bigger and any empty word instead of having the
 * command line cut at the other end. */
#include "soloexec_internal.h"

#include <string.h>

long build_block(char *const *argv, char *buf, BlockNeeds *needs) {
    size_t n = 0, total = 1; /* the final NUL */

    needs->empty = -1;
    for (; argv[n]; n++) {
        if (argv[n][0] == '\0' && needs->empty < 0) needs->empty = (long)n;
        total += strlen(argv[n]) + 1;
    }
    needs->words = n;
    needs->bytes = total;
    if (n > SOLOEXEC_WORDS_MAX || total > SOLOEXEC_BLOCK_MAX || needs->empty >= 0) return -1;

    char *p = buf;
    for (size_t i = 0; i < n; i++) {
        size_t len = strlen(argv[i]) + 1;
        memcpy(p, argv[i], len);
        p += len;
    }
    *p++ = '\0';
    return (long)(p - buf);
}

int split_block(char *buf, size_t len, char **argv) {
    /* Whatever was read ends here, even a block cut short or not ours. */
    buf[len] = '\0';
    char *p = buf, *end = buf + len;
    int argc = 0;
    while (p < end && *p != '\0' && argc < SOLOEXEC_WORDS_MAX) {
        argv[argc++] = p;
        p += strlen(p) + 1;
    }
    argv[argc] = nullptr;
    return argc;
}
