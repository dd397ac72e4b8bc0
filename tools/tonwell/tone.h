/*
 * tone.h - one period of a harmonic tone, and playing it block by block.
 *
 * A tone line ("440:50:40") gives a base frequency and the percentage of
 * each harmonic; the period is synthesised once as 16-bit samples and
 * repeated into an output buffer, from which whole blocks are written to the
 * audio descriptor.  A tone always ends on a period boundary when the period
 * end falls within the last block, so that it does not click.
 *
 * Messages go through orglib (msg_error, msg_perror) as plain lines.
 */
#ifndef TONWELL_TONE_H
#define TONWELL_TONE_H

#include <stdint.h>
#include <stdio.h>

struct harmonic {
    int number;     /* harmonic number i (sounds at (i + 1) f); entry 0 holds L */
    int percentage; /* > 0; 100 for the fundamental */
    int amplitude;  /* share of 30000 */
};

struct ToneState {
    int fd;             /* where blocks go; not owned */
    int rate;           /* samples per second */
    int block_size;     /* bytes per write */
    int16_t *wave;      /* one period; room for rate / 2 samples */
    int length;         /* L, samples in the period; 0 before the first tone */
    unsigned char *out; /* the period repeated, little-endian; block + rate bytes */
    int position;       /* next block's offset in the first period, 0 to 2L - 1 */
    harmonic *table;    /* the current tone's entries, ended by number 0 */
    harmonic *scratch;  /* a line is parsed here so a failure keeps table */
    int table_room;     /* rate / 2 + 1 entries each */
    bool playing;
};

/* Allocates the buffers for a device of the given rate and block size.
 * A rate or block size of 0 or less, or one so large that the buffers'
 * sizes overflow, is refused.  Returns 0, or -1 after a message
 * (nothing is left allocated). */
int tone_init(ToneState *t, int fd, int rate, int block_size);

/* Frees what tone_init allocated. */
void tone_free(ToneState *t);

/* Samples in a period of f Hz at rate: rate / f.  Returns -1 after
 * "Frequency too low" (f < 4) or "Frequency too high" (L <= 2). */
int period_length(int rate, int f);

/* Parses a tone line (digits, then ':' and a percentage per harmonic; the
 * line may end in LF) and synthesises its period.  On success the new wave,
 * L and table are in place and 0 is returned.  On failure the message is
 * given, the previous wave, L and table are unchanged, and -1 is returned.
 * Does not start or stop playing. */
int parse_tone(ToneState *t, const char *line);

/* Repeats the period into the output buffer and sets the position to 0. */
void fill_output(ToneState *t);

/* Writes one block at the position.  Returns 0; on a failed write -1 after
 * "playout(): write failed", and the tone is stopped. */
int playout(ToneState *t);

/* Ends a playing tone at its period boundary: one more block whose tail
 * after the period end is silent.  Afterwards no tone plays. */
void finish_period(ToneState *t);

/* Blocks that n hundredths of a second of sound take, rounded down. */
long pause_blocks(const ToneState *t, long n);

/* Writes the period, one sample a line ("% 06d"), to f. */
void dumpwave(const ToneState *t, FILE *f);

#endif
