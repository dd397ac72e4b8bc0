/* block.cpp - the argument block: every word with its NUL, then one more
 * NUL.  Receivers read at most SOLOEXEC_BLOCK_MAX bytes and make room for
 * SOLOEXEC_WORDS_MAX words, so a sender refuses anything bigger instead of
 * having it cut at the other end. */
#include "soloexec_internal.h"

#include <string.h>

long build_block(char *const *argv, char *buf, size_t *words, size_t *bytes) {
    size_t n = 0, total = 1; /* the final NUL */

    for (; argv[n]; n++) total += strlen(argv[n]) + 1;
    *words = n;
    *bytes = total;
    if (n > SOLOEXEC_WORDS_MAX || total > SOLOEXEC_BLOCK_MAX) return -1;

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
