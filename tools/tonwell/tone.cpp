// tone.cpp - synthesis and block output of tonwell.
#include "tone.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <orglib/msg.h>

// The wave (rate / 2 samples, L is at most rate / 4) and the output
// buffer (a block and two periods).
static int initharmonic(ToneState *t) {
    t->wave = (int16_t *)calloc(t->rate / 2 + 1, sizeof *t->wave);
    t->out = (unsigned char *)calloc((size_t)t->block_size + t->rate, 1);
    return t->wave && t->out ? 0 : -1;
}

// The harmonic table, and a second one that a line is parsed into.
static int alloc_harmonics(ToneState *t) {
    t->table_room = t->rate / 2 + 1;
    t->table = (harmonic *)calloc(t->table_room, sizeof *t->table);
    t->scratch = (harmonic *)calloc(t->table_room, sizeof *t->scratch);
    return t->table && t->scratch ? 0 : -1;
}

int tone_init(ToneState *t, int fd, int rate, int block_size) {
    memset(t, 0, sizeof *t);
    if (rate <= 0) {
        msg_error("initdsp(): Device gave a sample rate of %d\n", rate);
        return -1;
    }
    if (block_size <= 0) {
        msg_error("initdsp(): Device gave a buffer size of %d\n", block_size);
        return -1;
    }
    // The output buffer holds a block and up to rate / 2 bytes of periods
    // (L <= rate / 4 samples, two bytes each); positions and block offsets
    // are ints, so their sum must stay well inside one.
    if ((long long)block_size + rate > INT_MAX / 2) {
        msg_error("initharmonic(): Can not allocate buffer\n");
        return -1;
    }
    t->fd = fd;
    t->rate = rate;
    t->block_size = block_size;
    if (initharmonic(t) != 0 || alloc_harmonics(t) != 0) {
        msg_error("initharmonic(): Can not allocate buffer\n");
        tone_free(t);
        return -1;
    }
    return 0;
}

void tone_free(ToneState *t) {
    free(t->wave);
    free(t->out);
    free(t->table);
    free(t->scratch);
    t->wave = nullptr;
    t->out = nullptr;
    t->table = t->scratch = nullptr;
}

int period_length(int rate, int f) {
    if (f < 4) {
        msg_error("Frequency too low\n");
        return -1;
    }
    int length = rate / f;
    if (length <= 2) {
        msg_error("Frequency too high\n");
        return -1;
    }
    return length;
}

// Reads decimal digits at *p, saturating far below INT_MAX so that sums of
// percentages and rate arithmetic cannot overflow.
static int read_number(const char **p) {
    const int cap = 1000000000;
    int n = 0;
    while (isdigit((unsigned char)**p)) {
        n = n >= cap / 10 ? cap : n * 10 + (**p - '0');
        (*p)++;
    }
    return n;
}

static void set_fundamental(ToneState *t, int amplitude) {
    for (int j = 0; j < t->length; j++)
        t->wave[j] = (int16_t)(int)(sin(2.0 * M_PI * j / t->length) * amplitude);
}

static void add_harmonic(ToneState *t, int number, int amplitude) {
    for (int j = 0; j < t->length; j++)
        t->wave[j] = (int16_t)(t->wave[j] +
                               (int)(sin(2.0 * M_PI * j * (number + 1) / t->length) * amplitude));
}

int parse_tone(ToneState *t, const char *line) {
    const char *p = line;
    int f = read_number(&p);
    int length = period_length(t->rate, f);
    if (length < 0) return -1;
    harmonic *h = t->scratch;
    int n = 0;
    h[n++] = {length, 100, 0};
    long long sum = 100;
    for (int i = 1; *p == ':'; i++) {
        p++;
        bool negative = *p == '-';
        if (negative) p++;
        int percentage = read_number(&p);
        if (length / (i + 1) < 2) {
            msg_error("hamonic <%d> too high for sample rate <%d>\n", i, t->rate);
            return -1;
        }
        if (negative && percentage > 0) {
            msg_error("percentage <%d> for harmonic <%d> too small\n", -percentage, i);
            return -1;
        }
        if (percentage > 0) { // n stays below length / 2 + 1 < table_room
            h[n++] = {i, percentage, 0};
            sum += percentage;
        }
    }
    if (*p != '\0' && *p != '\n') {
        msg_error("illegal character <%c> at <%d>\n", *p, (int)(p - line));
        return -1;
    }
    h[n] = {0, 0, 0};
    // The amplitudes share 30000 between them, so their sum, and with it any
    // sample, stays inside 16 bits (32767) whatever the sines do.
    for (int k = 0; k < n; k++)
        h[k].amplitude = (int)((float)h[k].percentage / (float)sum * 30000.0);

    harmonic *old = t->table;
    t->table = t->scratch;
    t->scratch = old;
    t->length = length;
    set_fundamental(t, t->table[0].amplitude);
    for (int k = 1; k < n; k++) add_harmonic(t, t->table[k].number, t->table[k].amplitude);
    return 0;
}

void fill_output(ToneState *t) {
    int bytes = t->block_size + 2 * t->length;
    for (int k = 0; k < bytes; k += 2) {
        uint16_t s = (uint16_t)t->wave[(k / 2) % t->length];
        t->out[k] = (unsigned char)(s & 0xff);
        if (k + 1 < bytes) t->out[k + 1] = (unsigned char)(s >> 8);
    }
    t->position = 0;
}

int playout(ToneState *t) {
    ssize_t n = write(t->fd, t->out + t->position, t->block_size);
    if (n < 0 && errno == EINTR) return 0;
    if (n <= 0) {
        // A device that refuses data would otherwise be retried for ever.
        msg_perror("playout(): write failed");
        t->playing = false;
        return -1;
    }
    t->position = (int)((t->position + n) % (2 * t->length));
    return 0;
}

void finish_period(ToneState *t) {
    if (t->playing && t->position != 0) {
        int d = 2 * t->length - t->position;
        while (d > t->block_size) d -= t->block_size;
        memset(t->out + 2 * t->length, 0, t->block_size - d);
        playout(t);
    }
    t->playing = false;
    t->position = 0;
}

long pause_blocks(const ToneState *t, long n) {
    return (long)((long long)n * t->rate * 2 / ((long long)t->block_size * 100));
}

void dumpwave(const ToneState *t, FILE *f) {
    for (int j = 0; j < t->length; j++) fprintf(f, "% 06d\n", t->wave[j]);
}
