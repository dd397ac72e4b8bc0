// config.cpp - reading /etc/dozewatch.conf.
#include "config.h"

#include <ctype.h>
#include <string.h>

// Reads one white-space separated word into buf (room for max characters
// and the NUL).  Returns its full length, which is more than max when the
// word did not fit (buf then holds its start), or 0 at end of file.
static size_t read_word(FILE *f, char *buf, size_t max) {
    int c;
    do c = getc(f);
    while (c != EOF && isspace(c));
    size_t len = 0;
    while (c != EOF && !isspace(c)) {
        if (len < max) buf[len] = (char)c;
        len++;
        c = getc(f);
    }
    buf[len < max ? len : max] = '\0';
    return len;
}

int parse_sleeptime(FILE *f) {
    enum { KEY_MAX = 15, VALUE_MAX = 7 }; // 7 digits cannot overflow an int
    char key[KEY_MAX + 1], value[VALUE_MAX + 1];
    size_t klen = read_word(f, key, KEY_MAX);
    if (klen == 0 || klen > KEY_MAX || strcmp(key, "sleeptime") != 0) return SLEEPTIME_NONE;
    size_t vlen = read_word(f, value, VALUE_MAX);
    if (vlen == 0 || vlen > VALUE_MAX) return SLEEPTIME_BAD;
    int n = 0;
    for (size_t i = 0; i < vlen; i++) {
        if (!isdigit((unsigned char)value[i])) return SLEEPTIME_BAD;
        n = n * 10 + (value[i] - '0');
    }
    return n;
}

int read_sleeptime(const char *path) {
    FILE *f = fopen(path, "r");
    if (!f) return SLEEPTIME_NONE;
    int n = parse_sleeptime(f);
    fclose(f);
    return n;
}
