/*
 * lexer.c - turns vCard/vCalendar text into tokens and decodes values.
 *
 * Between a property's colon and its line end (MODE_VALUES on top of the
 * mode stack) the lexer returns values, separators and line ends;
 * everywhere else names and punctuation.  Every form of line end (CR LF,
 * LF CR, CR, LF) reads as one LF.
 *
 * The whole input is one block of memory (a stream is read into one
 * first), so looking ahead and going back are index moves, and values are
 * copied a run at a time rather than a byte at a time.
 */
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "calcard_private.h"
#include "parser.h"

#define LEX_EOF (-1)

/* Input. */
static const unsigned char *in;
static size_t in_len, in_pos;
static unsigned char *in_owned; /* what was read from a stream */
static void *in_mapped;         /* or the file the stream reads, mapped */
static size_t in_mapped_size;
static FILE *in_stream;
static long in_stream_start;

/* Token buffer: 256 bytes at first, doubled whenever it is full. */
#define TOKEN_START 256
static char *tok;
static size_t tok_len, tok_cap;
static int tok_failed;

/* Mode stack: MODE_BASE and at most nine pushed modes. */
#define MODE_DEPTH 10
static int modes[MODE_DEPTH];
static int mode_top;
/* Set while no token has been read since MODE_VALUES was pushed. */
static int values_fresh;

/* The blocks the tokens returned so far have opened, innermost last.  A
 * BEGIN of a block that cannot stand there (a card inside a card, whose
 * END line was damaged) first closes the open ones with END tokens of our
 * own, so damage stays inside its card.  Deeper nesting is never valid, so
 * the depth is that of the grammar. */
#define BLOCK_DEPTH 4
static int blocks[BLOCK_DEPTH];
static int block_top;
/* Tokens to return before reading on: at most the END tokens of every
 * open block and the BEGIN that closed them. */
static int queued[BLOCK_DEPTH + 1];
static int queued_count, queued_next;

int lex_line;
int lex_truncated;
static char *token_value;

/* ---- Character level --------------------------------------------------- */

static int is_eol(unsigned char c) {
    return c == '\r' || c == '\n';
}

/* Bytes of the line end at p: CR LF and LF CR are one line end. */
static size_t eol_size(size_t p) {
    unsigned char c = in[p];
    if (p + 1 < in_len && is_eol(in[p + 1]) && in[p + 1] != c) return 2;
    return 1;
}

static int lex_peek(void) {
    if (in_pos >= in_len) return LEX_EOF;
    unsigned char c = in[in_pos];
    return is_eol(c) ? '\n' : c;
}

static void lex_skip(void) {
    if (in_pos >= in_len) return;
    in_pos += is_eol(in[in_pos]) ? eol_size(in_pos) : 1;
}

static int lex_getc(void) {
    int c = lex_peek();
    lex_skip();
    return c;
}

static void lex_skip_blanks(void) {
    while (in_pos < in_len && (in[in_pos] == ' ' || in[in_pos] == '\t')) in_pos++;
}

/* ---- Token buffer ------------------------------------------------------ */

static void lex_clear_token(void) {
    tok_len = 0;
}

/* Room for n more bytes; a byte that cannot be stored for want of memory
 * marks the token failed, and the value is then dropped. */
static int tok_room(size_t n) {
    if (tok_failed || !tok) return 0;
    if (tok_len + n < tok_cap) return 1;
    size_t cap = tok_cap;
    while (tok_len + n >= cap) cap *= 2;
    char *bigger = realloc(tok, cap);
    if (!bigger) {
        tok_failed = 1;
        return 0;
    }
    tok = bigger;
    tok_cap = cap;
    return 1;
}

static void lex_append(int c) {
    if (tok_room(1)) tok[tok_len++] = (char)c;
}

static void lex_append_run(const unsigned char *bytes, size_t n) {
    if (n && tok_room(n)) {
        memcpy(tok + tok_len, bytes, n);
        tok_len += n;
    }
}

/* Token values live in a few buffers of the lexer's own, used in turn: the
 * parser consumes every value within the next three tokens, so no buffer
 * is reused while its value is alive, and a parse makes no allocation per
 * token.  They are handed back with lex_release(). */
#define TOKEN_SLOTS 8
static char *slot_buf[TOKEN_SLOTS];
static size_t slot_cap[TOKEN_SLOTS];
static unsigned slot_next;

/* The n bytes at bytes as the next buffer's value. */
static char *slot_copy(const void *bytes, size_t n) {
    if (tok_failed || !tok) return NULL;
    unsigned k = slot_next++ % TOKEN_SLOTS;
    if (slot_cap[k] < n + 1) {
        size_t cap = slot_cap[k] ? slot_cap[k] : 64;
        while (cap < n + 1) cap *= 2;
        char *bigger = realloc(slot_buf[k], cap);
        if (!bigger) return NULL;
        slot_buf[k] = bigger;
        slot_cap[k] = cap;
    }
    memcpy(slot_buf[k], bytes, n);
    slot_buf[k][n] = '\0';
    return slot_buf[k];
}

static char *lex_token_copy(void) {
    return slot_copy(tok, tok_len);
}

void lex_release(char *value) {
    if (!value) return;
    for (int k = 0; k < TOKEN_SLOTS; k++)
        if (value == slot_buf[k]) return;
    free(value);
}

static int token_is(const char *word) {
    size_t n = strlen(word);
    if (n != tok_len) return 0;
    for (size_t i = 0; i < n; i++) {
        int c = (unsigned char)tok[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != word[i]) return 0;
    }
    return 1;
}

/* ---- Set-up and modes -------------------------------------------------- */

static void unmap_input(void) {
    if (in_mapped) munmap(in_mapped, in_mapped_size);
    in_mapped = NULL;
    in_mapped_size = 0;
}

/* A stream on a regular file is read through a mapping of the file from
 * the stream's position on: no copy, and the parse can stop anywhere. */
static int map_stream(FILE *stream) {
    struct stat st;
    long start = ftell(stream);
    if (start < 0) return 0;
    fflush(stream); /* whatever the stream holds back is written first */
    if (fstat(fileno(stream), &st) < 0 || !S_ISREG(st.st_mode)) return 0;
    if (st.st_size <= start) {
        in = (const unsigned char *)"";
        in_len = 0;
    } else {
        void *m = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fileno(stream), 0);
        if (m == MAP_FAILED) return 0;
        in_mapped = m;
        in_mapped_size = (size_t)st.st_size;
        in = (const unsigned char *)m + start;
        in_len = (size_t)(st.st_size - start);
    }
    in_stream = stream;
    in_stream_start = start;
    return 1;
}

void lex_init(const char *block, size_t length, FILE *stream) {
    free(in_owned);
    in_owned = NULL;
    unmap_input();
    in_stream = NULL;
    in = (const unsigned char *)(block ? block : "");
    in_len = block ? length : 0;
    in_pos = 0;
    if (stream && !map_stream(stream)) {
        size_t cap = 0, n = 0;
        for (;;) {
            if (n == cap) {
                size_t bigger = cap ? cap * 2 : 65536;
                unsigned char *grown = realloc(in_owned, bigger);
                if (!grown) break; /* parse what was read */
                in_owned = grown;
                cap = bigger;
            }
            size_t got = fread(in_owned + n, 1, cap - n, stream);
            n += got;
            if (got == 0) break;
        }
        in = in_owned ? in_owned : (const unsigned char *)"";
        in_len = in_owned ? n : 0;
    }
    mode_top = 0;
    modes[0] = MODE_BASE;
    values_fresh = 0;
    block_top = 0;
    queued_count = queued_next = 0;
    lex_truncated = 0;
    free(tok);
    tok = malloc(TOKEN_START);
    tok_cap = TOKEN_START;
    tok_len = 0;
    tok_failed = tok == NULL;
    lex_release(token_value);
    token_value = NULL;
}

void lex_free(void) {
    /* A mapped stream stands where the lexer stopped reading. */
    if (in_stream) fseek(in_stream, in_stream_start + (long)in_pos, SEEK_SET);
    in_stream = NULL;
    unmap_input();
    free(tok);
    tok = NULL;
    tok_cap = tok_len = 0;
    lex_release(token_value);
    token_value = NULL;
    free(in_owned);
    in_owned = NULL;
    in = NULL;
    in_len = in_pos = 0;
    for (int k = 0; k < TOKEN_SLOTS; k++) {
        free(slot_buf[k]);
        slot_buf[k] = NULL;
        slot_cap[k] = 0;
    }
}

char *lex_token_value(void) {
    char *v = token_value;
    token_value = NULL;
    return v;
}

void lex_push_mode(int mode) {
    if (mode_top == MODE_DEPTH - 1) {
        report_error("lexical context stack overflow");
        return;
    }
    modes[++mode_top] = mode;
    if (mode == MODE_VALUES) values_fresh = 1;
}

void lex_pop_mode(int all) {
    if (all)
        mode_top = 0;
    else if (mode_top > 0)
        mode_top--;
}

int lex_within_mode(int mode) {
    for (int i = 0; i < mode_top; i++)
        if (modes[i] == mode) return 1;
    return 0;
}

int lex_top_mode(void) {
    return modes[mode_top];
}

int lex_mode_depth(void) {
    return mode_top;
}

void lex_pop_value_modes(void) {
    while (mode_top > 0 && (modes[mode_top] == MODE_VALUES || modes[mode_top] == MODE_BASE64 ||
                            modes[mode_top] == MODE_QUOTED_PRINTABLE))
        mode_top--;
}

/* ---- Values ------------------------------------------------------------ */

/* Drops a ';' with the blanks after it and a folded line end after them;
 * stops before a line end that is not folded. */
static void lex_after_semicolon(void) {
    lex_skip();
    lex_skip_blanks();
    if (lex_peek() == '\n') {
        size_t at = in_pos;
        lex_skip();
        int c = lex_peek();
        if (c == ' ' || c == '\t') {
            lex_line++;
            lex_skip_blanks();
        } else {
            in_pos = at;
        }
    }
}

/* Whether the value being read fills a field of a fielded property (N,
 * ADR, ORG, the alarms), where "\;" stands for a ';' inside the field. */
static int in_field(void) {
    const char *const *cursor = field_cursor_get();
    return cursor && *cursor;
}

static char *lex_plain_value(void) {
    int field = in_field();
    lex_skip_blanks();
    lex_clear_token();
    for (;;) {
        /* The run up to the next byte with a meaning of its own. */
        size_t start = in_pos;
        while (in_pos < in_len) {
            unsigned char c = in[in_pos];
            if (c == ';' || c == '\\' || is_eol(c)) break;
            in_pos++;
        }
        lex_append_run(in + start, in_pos - start);
        int c = lex_peek();
        if (c == LEX_EOF) return NULL;
        if (c == ';') break; /* stays for the next token */
        if (c == '\n') {
            size_t at = in_pos;
            lex_skip();
            int d = lex_peek();
            if (d == ' ' || d == '\t') { /* a folded line */
                lex_line++;
                lex_append(' ');
                lex_skip();
                continue;
            }
            in_pos = at;
            break;
        }
        lex_skip(); /* the backslash */
        int d = lex_peek();
        if (d == LEX_EOF) {
            lex_append('\\');
            continue;
        }
        if (d == '\n') {
            lex_line++;
            lex_append('\n');
            lex_append(' ');
        } else if (d == '\\') {
            lex_append('\\');
        } else if (d == ';' && field) {
            lex_append(';');
        } else {
            lex_append('\\');
            lex_append(d);
        }
        lex_skip();
    }
    return lex_token_copy();
}

static int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    /* Upper case only: "=3d" stays as written. */
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static char *lex_qp_value(void) {
    int got = 0;
    int field = in_field();
    lex_clear_token();
    for (;;) {
        size_t start = in_pos;
        while (in_pos < in_len) {
            unsigned char c = in[in_pos];
            if (c == ';' || c == '=' || is_eol(c) || (c == '\\' && field)) break;
            in_pos++;
        }
        if (in_pos > start) got = 1;
        lex_append_run(in + start, in_pos - start);
        if (in_pos >= in_len) {
            if (!got) return NULL;
            break;
        }
        unsigned char c = in[in_pos];
        if (c == ';' || is_eol(c)) break;
        got = 1;
        if (c == '\\') { /* in a field: "\;" is a ';' of the field */
            in_pos++;
            size_t at = in_pos;
            if (in_len - in_pos >= 3 && in[in_pos] == '=' && in[in_pos + 1] == '3' &&
                in[in_pos + 2] == 'B') {
                lex_append(';');
                in_pos += 3;
            } else {
                lex_append('\\');
                in_pos = at;
            }
            continue;
        }
        in_pos++; /* the '=' */
        size_t at = in_pos;
        int d1 = lex_getc();
        if (hex_digit(d1) < 0) {
            if (d1 == '\n') { /* soft line break */
                lex_line++;
                continue;
            }
            if (d1 == LEX_EOF) break;
            /* Not an escape: the '=' stays as written. */
            in_pos = at;
            lex_append('=');
            continue;
        }
        int d2 = lex_getc();
        if (hex_digit(d2) < 0) {
            in_pos = at;
            lex_append('=');
            continue;
        }
        lex_append(hex_digit(d1) * 16 + hex_digit(d2));
    }
    return lex_token_copy();
}

/* The symbols of base64; -1 for every other byte.  '=' pads as 0. */
static signed char b64_value[256];
static int b64_ready;

static void b64_init(void) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    memset(b64_value, -1, sizeof b64_value);
    for (int i = 0; i < 64; i++) b64_value[(unsigned char)alphabet[i]] = (signed char)i;
    b64_value['='] = 0;
    b64_ready = 1;
}

/* Inside base64 data a run of CRs before an LF is one line end: files
 * converted twice end their lines in CR CR LF, and reading that as two
 * line ends would end the data at its first line.  Bytes of the line end
 * at p. */
static size_t b64_eol_size(size_t p) {
    size_t q = p;
    while (q < in_len && in[q] == '\r') q++;
    if (q > p + 1 && q < in_len && in[q] == '\n') return q + 1 - p;
    return eol_size(p);
}

/* Whether the line starting at p holds a ':'.  No base64 line can: such a
 * line is the next property (or the END of the card), the data ended
 * without the blank line that should follow it. */
static int line_has_colon(size_t p) {
    for (; p < in_len && !is_eol(in[p]); p++)
        if (in[p] == ':') return 1;
    return 0;
}

/* At a line end inside base64 data: whether the data ends here, at an
 * empty line or before a line that holds ':'.  The line end at in_pos is
 * then left for the next token (the property's LINESEP). */
static int b64_data_ends(void) {
    size_t next = in_pos + b64_eol_size(in_pos);
    if (next >= in_len) return 0;
    return is_eol(in[next]) || line_has_colon(next);
}

/* Decodes up to the data's end into the current property.  Returns 0 when
 * the input ended inside the data, 1 otherwise. */
static int lex_base64_value(void) {
    if (!b64_ready) b64_init();
    unsigned char *bytes = NULL;
    size_t len = 0, cap = 0;
    int out_of_memory = 0;
    uint32_t acc = 0;
    int symbols = 0, pads = 0;
    for (;;) {
        if (in_pos >= in_len) {
            free(bytes);
            return 0;
        }
        unsigned char c = in[in_pos];
        if (c == ' ' || c == '\t') {
            in_pos++;
            continue;
        }
        if (is_eol(c)) {
            if (b64_data_ends()) break;
            lex_line++;
            in_pos += b64_eol_size(in_pos);
            continue;
        }
        int v = b64_value[c];
        if (v < 0) {
            /* Not base64: the value is dropped up to the data's end. */
            free(bytes);
            while (in_pos < in_len && !(is_eol(in[in_pos]) && b64_data_ends())) {
                if (is_eol(in[in_pos])) {
                    lex_line++;
                    in_pos += b64_eol_size(in_pos);
                } else {
                    in_pos++;
                }
            }
            return 1;
        }
        in_pos++;
        if (c == '=') pads++;
        acc = acc * 64 + (uint32_t)v;
        if (++symbols < 4) continue;
        int keep = pads >= 3 ? 0 : 3 - pads;
        if (keep && !out_of_memory && len + 3 > cap) {
            size_t bigger = cap ? cap * 4 : 1024;
            unsigned char *grown = realloc(bytes, bigger);
            if (grown) {
                bytes = grown;
                cap = bigger;
            } else {
                report_error("out of memory while processing BASE64 data\n");
                out_of_memory = 1;
            }
        }
        if (keep && !out_of_memory) {
            unsigned char group[3] = {(unsigned char)(acc >> 16), (unsigned char)(acc >> 8),
                                      (unsigned char)acc};
            memcpy(bytes + len, group, keep);
            len += keep;
        }
        acc = 0;
        symbols = 0;
    }
    if (len) {
        unsigned char *fit = realloc(bytes, len);
        vobject_set_raw_take(parse_current_property(), fit ? fit : bytes, len);
    } else {
        free(bytes);
    }
    return 1;
}

static int lex_value_token(void) {
    int fresh = values_fresh;
    values_fresh = 0;
    int c = lex_peek();
    if (c == ';') {
        lex_after_semicolon();
        return SEMICOLON;
    }
    if (c == '\n') {
        size_t at = in_pos;
        lex_skip();
        int next = lex_peek();
        if (fresh && lex_within_mode(MODE_BASE64) && (next == ' ' || next == '\t')) {
            /* Data that starts on the indented line after the colon. */
            lex_line++;
            return lex_base64_value() ? STRING : 0;
        }
        in_pos = at;
        lex_skip();
        lex_line++;
        while (lex_peek() == '\n') {
            lex_skip();
            lex_line++;
        }
        return LINESEP;
    }
    if (c == LEX_EOF && !lex_within_mode(MODE_BASE64)) return 0;
    if (lex_within_mode(MODE_BASE64)) return lex_base64_value() ? STRING : 0;
    char *value = lex_within_mode(MODE_QUOTED_PRINTABLE) ? lex_qp_value() : lex_plain_value();
    if (!value) return 0;
    token_value = value;
    return STRING;
}

/* ---- Names and blocks -------------------------------------------------- */

/* A name word: up to a tab, line end, ';', ':' or '='; blanks are kept. */
static char *lex_word(void) {
    size_t start = in_pos;
    while (in_pos < in_len) {
        unsigned char c = in[in_pos];
        if (c == '\t' || is_eol(c) || c == ';' || c == ':' || c == '=') break;
        in_pos++;
    }
    lex_clear_token();
    return slot_copy(in + start, in_pos - start); /* no escapes: straight from the input */
}

/* Reads a block name ahead into the token buffer without consuming it.
 * 0 when it is longer than 31 characters, the longest name a block line
 * was ever given room for. */
static int lex_peek_word(void) {
    lex_clear_token();
    for (size_t i = 0;; i++) {
        if (in_pos + i >= in_len) return 1;
        unsigned char c = in[in_pos + i];
        if (c == '\t' || is_eol(c) || c == ' ' || c == ';' || c == ':' || c == '=') return 1;
        if (i == 31) return 0;
        lex_append(c);
    }
}

enum { BLOCK_VCARD, BLOCK_VCAL, BLOCK_VEVENT, BLOCK_VTODO };

static const struct {
    const char *name;
    int begin_token, end_token;
} block_words[] = {
    [BLOCK_VCARD] = {"vcard", BEGIN_VCARD, END_VCARD},
    [BLOCK_VCAL] = {"vcalendar", BEGIN_VCAL, END_VCAL},
    [BLOCK_VEVENT] = {"vevent", BEGIN_VEVENT, END_VEVENT},
    [BLOCK_VTODO] = {"vtodo", BEGIN_VTODO, END_VTODO},
};

static int queue_next(void) {
    int t = queued[queued_next++];
    if (queued_next == queued_count) queued_count = queued_next = 0;
    return t;
}

/* The token for a BEGIN or END line of block b, after the END tokens of
 * the open blocks it closes. */
static int block_token(int b, int begin) {
    queued_count = queued_next = 0;
    if (begin) {
        /* Cards and calendars stand at the top, events and to-dos in a
         * calendar: whatever else is open lost its END line. */
        int keep = 0;
        if (b == BLOCK_VEVENT || b == BLOCK_VTODO) {
            keep = block_top;
            while (keep > 0 && blocks[keep - 1] != BLOCK_VCAL) keep--;
            if (keep == 0) return block_words[b].begin_token; /* not in a calendar */
        }
        while (block_top > keep)
            queued[queued_count++] = block_words[blocks[--block_top]].end_token;
        if (block_top < BLOCK_DEPTH) blocks[block_top++] = b;
        queued[queued_count++] = block_words[b].begin_token;
        return queue_next();
    }
    int at = block_top;
    while (at > 0 && blocks[at - 1] != b) at--;
    if (at == 0) return block_words[b].end_token; /* not open */
    /* Blocks inside it that were never ended end with it. */
    while (block_top >= at) queued[queued_count++] = block_words[blocks[--block_top]].end_token;
    return queue_next();
}

static int lex_begin_end(char *word, int begin) {
    lex_skip_blanks();
    if (lex_peek() != ':') {
        token_value = word;
        return ID;
    }
    size_t colon = in_pos;
    lex_skip();
    lex_skip_blanks();
    if (!lex_peek_word() || tok_failed) {
        lex_release(word);
        return 0;
    }
    for (int b = 0; b < (int)(sizeof block_words / sizeof block_words[0]); b++) {
        if (token_is(block_words[b].name)) {
            in_pos += tok_len;
            lex_release(word);
            return block_token(b, begin);
        }
    }
    /* Not one of ours: a property named BEGIN or END whose value is the
     * word, read in value mode after the colon. */
    in_pos = colon;
    token_value = word;
    return ID;
}

static int is_alnum(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

static int starts_begin(size_t p) {
    static const char word[] = "begin";
    for (size_t i = 0; i < 5; i++) {
        if (p + i >= in_len) return 0;
        int c = in[p + i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != word[i]) return 0;
    }
    return 1;
}

/* Between objects, a line that cannot start a token (a byte-order mark
 * left where files were joined, a line of '*' or '-') is skipped with
 * everything up to the next line that starts with BEGIN.  Returns 0 when
 * there is none. */
static int skip_to_begin(void) {
    for (;;) {
        while (in_pos < in_len && !is_eol(in[in_pos])) in_pos++;
        if (in_pos >= in_len) return 0;
        lex_skip();
        lex_line++;
        if (in_len - in_pos >= 3 && memcmp(in + in_pos, "\xef\xbb\xbf", 3) == 0) in_pos += 3;
        if (starts_begin(in_pos)) return 1;
    }
}

int lex_next_token(void) {
    lex_release(token_value);
    token_value = NULL;
    if (queued_count) return queue_next();
    if (modes[mode_top] == MODE_VALUES) {
        int t = lex_value_token();
        if (t == 0 && block_top > 0) lex_truncated = 1;
        return t;
    }
    for (;;) {
        int c = lex_getc();
        switch (c) {
        case ' ':
        case '\t': continue;
        case '\n': lex_line++; continue;
        case ':': return COLON;
        case ';': return SEMICOLON;
        case '=': return EQ;
        case LEX_EOF:
            if (block_top > 0) lex_truncated = 1;
            return 0;
        default: break;
        }
        in_pos--; /* c was one byte */
        if (c == 0xef && in_len - in_pos >= 3 && memcmp(in + in_pos, "\xef\xbb\xbf", 3) == 0) {
            in_pos += 3; /* a byte-order mark */
            continue;
        }
        if (!is_alnum(c)) {
            if (block_top == 0) {
                if (skip_to_begin()) continue;
                return 0;
            }
            /* Inside a block the line is damaged, not the input: it is
             * skipped, and the parser goes on with the next line. */
            report_error("parse error");
            while (in_pos < in_len && !is_eol(in[in_pos])) in_pos++;
            continue;
        }
        char *word = lex_word();
        if (!word) return 0;
        int first = word[0] | 0x20; /* a letter or digit: its lower case, or itself */
        if (first == 'b' && name_equal(word, "begin")) return lex_begin_end(word, 1);
        if (first == 'e' && name_equal(word, "end")) return lex_begin_end(word, 0);
        token_value = word;
        return ID;
    }
}
