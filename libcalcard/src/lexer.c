/*
 * lexer.c - turns vCard/vCalendar text into tokens and decodes values.
 *
 * Between a property's colon and its line end (MODE_VALUES on top of the
 * mode stack) the lexer returns values, separators and line ends;
 * everywhere else names and punctuation.  Every form of line end (CR LF,
 * LF CR, CR, LF) reads as one LF.
 */
#include <stdlib.h>
#include <string.h>

#include "calcard_private.h"
#include "parser.h"

/* Input: a memory block or a stream. */
static const unsigned char *in_block;
static size_t in_length, in_pos;
static FILE *in_stream;

/* Look-ahead ring.  It never holds more than a block name of 31
 * characters, its delimiter and a few characters put back around it. */
#define RING_SIZE 64
#define LEX_EOF (-1)
/* A line end that has been normalised already; kept apart from a raw LF so
 * that peeking twice never merges two line ends into one. */
#define NL_MARK 256
static int16_t ring[RING_SIZE];
static int ring_head, ring_count;

/* Token buffer: 256 bytes at first, doubled whenever a byte fills it. */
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

int lex_line;
static char *token_value;

static int lex_read_byte(void) {
    if (in_stream) return getc(in_stream);
    if (in_block && in_pos < in_length) return in_block[in_pos++];
    return LEX_EOF;
}

/* Makes the ring hold at least n characters (end of input included). */
static void ring_fill(int n) {
    while (ring_count < n && ring_count < RING_SIZE) {
        ring[(ring_head + ring_count) % RING_SIZE] = (int16_t)lex_read_byte();
        ring_count++;
    }
}

static int ring_at(int i) {
    return ring[(ring_head + i) % RING_SIZE];
}

static int lex_peek(void) {
    ring_fill(1);
    int c = ring[ring_head];
    if (c == NL_MARK) return '\n';
    if (c == '\r' || c == '\n') {
        ring_fill(2);
        int d = ring_at(1);
        if ((c == '\r' && d == '\n') || (c == '\n' && d == '\r')) {
            ring_head = (ring_head + 1) % RING_SIZE;
            ring_count--;
        }
        ring[ring_head] = NL_MARK;
        return '\n';
    }
    return c;
}

/* End of input stays in the ring: it is seen again and again. */
static void lex_skip(void) {
    if (ring_count > 0 && ring[ring_head] != LEX_EOF) {
        ring_head = (ring_head + 1) % RING_SIZE;
        ring_count--;
    }
}

static int lex_getc(void) {
    int c = lex_peek();
    lex_skip();
    return c;
}

static void lex_unget(int c) {
    if (c == LEX_EOF || ring_count >= RING_SIZE) return;
    ring_head = (ring_head + RING_SIZE - 1) % RING_SIZE;
    ring[ring_head] = (int16_t)(c == '\n' ? NL_MARK : c);
    ring_count++;
}

static void lex_skip_blanks(void) {
    int c;
    while ((c = lex_peek()) == ' ' || c == '\t') lex_skip();
}

static void lex_clear_token(void) {
    tok_len = 0;
}

/* A byte that cannot be stored for want of memory marks the token failed;
 * the value is then dropped and the parse ends. */
static void lex_append(int c) {
    if (tok_failed || !tok) return;
    tok[tok_len++] = (char)c;
    if (tok_len == tok_cap) {
        char *bigger = realloc(tok, tok_cap * 2);
        if (!bigger) {
            tok_failed = 1;
            return;
        }
        tok = bigger;
        tok_cap *= 2;
    }
}

static char *lex_token_copy(void) {
    if (tok_failed || !tok) return NULL;
    char *copy = malloc(tok_len + 1);
    if (!copy) return NULL;
    memcpy(copy, tok, tok_len);
    copy[tok_len] = '\0';
    return copy;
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

void lex_init(const char *block, size_t length, FILE *stream) {
    in_block = (const unsigned char *)block;
    in_length = block ? length : 0;
    in_pos = 0;
    in_stream = stream;
    ring_head = ring_count = 0;
    mode_top = 0;
    modes[0] = MODE_BASE;
    values_fresh = 0;
    free(tok);
    tok = malloc(TOKEN_START);
    tok_cap = TOKEN_START;
    tok_len = 0;
    tok_failed = tok == NULL;
    free(token_value);
    token_value = NULL;
}

void lex_free(void) {
    free(tok);
    tok = NULL;
    tok_cap = tok_len = 0;
    free(token_value);
    token_value = NULL;
    in_block = NULL;
    in_stream = NULL;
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

/* Runs with the ';' unread: drops it with the blanks after it and a folded
 * line end, then puts the ';' back. */
static void lex_after_semicolon(void) {
    lex_skip();
    lex_skip_blanks();
    if (lex_peek() == '\n') {
        lex_skip();
        int c = lex_peek();
        if (c == ' ' || c == '\t')
            lex_skip_blanks();
        else
            lex_unget('\n');
    }
    lex_unget(';');
}

/* A name word: up to a tab, line end, ';', ':' or '='; blanks are kept. */
static char *lex_word(void) {
    lex_clear_token();
    for (;;) {
        int c = lex_peek();
        if (c == LEX_EOF || c == '\t' || c == '\n' || c == ';' || c == ':' || c == '=') break;
        lex_append(c);
        lex_skip();
    }
    return lex_token_copy();
}

/* Reads a block name ahead into the token buffer without consuming it.
 * 0 when it is longer than 31 characters. */
static int lex_peek_word(void) {
    lex_clear_token();
    for (int i = 0;; i++) {
        ring_fill(i + 1);
        if (i >= ring_count) return 0;
        int c = ring_at(i);
        if (c == LEX_EOF || c == NL_MARK || c == '\t' || c == '\n' || c == '\r' || c == ' ' ||
            c == ';' || c == ':' || c == '=')
            return 1;
        if (i == 31) return 0;
        lex_append(c);
    }
}

static void lex_skip_word(void) {
    for (size_t i = 0; i < tok_len; i++) lex_skip();
}

static int lex_begin_end(char *word, int begin) {
    lex_skip_blanks();
    if (lex_peek() != ':') {
        token_value = word;
        return ID;
    }
    lex_skip();
    lex_skip_blanks();
    if (!lex_peek_word() || tok_failed) {
        free(word);
        return 0;
    }
    static const struct {
        const char *name;
        int begin_token, end_token;
    } blocks[] = {
        {"vcard", BEGIN_VCARD, END_VCARD},
        {"vcalendar", BEGIN_VCAL, END_VCAL},
        {"vevent", BEGIN_VEVENT, END_VEVENT},
        {"vtodo", BEGIN_VTODO, END_VTODO},
    };
    for (size_t i = 0; i < sizeof blocks / sizeof blocks[0]; i++) {
        if (token_is(blocks[i].name)) {
            lex_skip_word();
            free(word);
            return begin ? blocks[i].begin_token : blocks[i].end_token;
        }
    }
    /* Not one of ours: a property named BEGIN or END whose value is the
     * word, read in value mode after the colon. */
    lex_unget(':');
    token_value = word;
    return ID;
}

static char *lex_plain_value(void) {
    lex_skip_blanks();
    lex_clear_token();
    for (;;) {
        int c = lex_peek();
        if (c == LEX_EOF) return NULL;
        if (c == ';') {
            lex_after_semicolon();
            break;
        }
        if (c == '\n') {
            lex_skip();
            int d = lex_peek();
            if (d == ' ' || d == '\t') { /* a folded line */
                lex_append(' ');
                lex_skip();
                continue;
            }
            lex_unget('\n');
            break;
        }
        lex_skip();
        if (c == '\\') {
            int d = lex_peek();
            if (d == LEX_EOF) {
                lex_append('\\');
                continue;
            }
            if (d == '\n') {
                lex_append('\n');
                lex_append(' ');
            } else if (d == '\\') {
                lex_append('\\');
            } else {
                lex_append('\\');
                lex_append(d);
            }
            lex_skip();
            continue;
        }
        lex_append(c);
    }
    return lex_token_copy();
}

static int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static char *lex_qp_value(void) {
    int got = 0;
    lex_clear_token();
    for (;;) {
        int c = lex_getc();
        if (c == ';' || c == '\n') {
            lex_unget(c);
            break;
        }
        if (c == LEX_EOF) {
            if (!got) return NULL;
            break;
        }
        got = 1;
        if (c != '=') {
            lex_append(c);
            continue;
        }
        int d1 = lex_getc();
        if (hex_digit(d1) < 0) {
            if (d1 == '\n') { /* soft line break */
                lex_line++;
                continue;
            }
            if (d1 == LEX_EOF) break;
            /* Not an escape: the '=' stays as written. */
            lex_unget(d1);
            lex_append('=');
            continue;
        }
        int d2 = lex_getc();
        if (hex_digit(d2) < 0) {
            lex_unget(d2);
            lex_unget(d1);
            lex_append('=');
            continue;
        }
        lex_append(hex_digit(d1) * 16 + hex_digit(d2));
    }
    return lex_token_copy();
}

static int base64_symbol(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 0;
    return -1;
}

/* Decodes up to a blank line into the current property.  Returns 0 when
 * the input ended inside the data, 1 otherwise. */
static int lex_base64_value(void) {
    unsigned char *bytes = NULL;
    size_t len = 0, cap = 0;
    int out_of_memory = 0;
    uint32_t acc = 0;
    int symbols = 0, pads = 0;
    for (;;) {
        int c = lex_getc();
        if (c == ' ' || c == '\t') continue;
        if (c == '\n') {
            lex_line++;
            if (lex_peek() == '\n') break;
            continue;
        }
        int v = base64_symbol(c);
        if (v < 0) {
            free(bytes);
            if (c == LEX_EOF) return 0;
            for (;;) {
                int d = lex_getc();
                if (d == LEX_EOF) break;
                if (d == '\n' && lex_peek() == '\n') {
                    lex_line++;
                    break;
                }
            }
            return 1;
        }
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
    int c = lex_getc();
    if (c == ';') {
        lex_unget(c);
        lex_after_semicolon();
        lex_skip();
        return SEMICOLON;
    }
    if (c == '\n') {
        int next = lex_peek();
        if (fresh && lex_within_mode(MODE_BASE64) && (next == ' ' || next == '\t')) {
            /* Data that starts on the indented line after the colon. */
            lex_line++;
            return lex_base64_value() ? STRING : 0;
        }
        lex_line++;
        while (lex_peek() == '\n') {
            lex_skip();
            lex_line++;
        }
        return LINESEP;
    }
    lex_unget(c);
    if (lex_within_mode(MODE_BASE64)) return lex_base64_value() ? STRING : 0;
    char *value = lex_within_mode(MODE_QUOTED_PRINTABLE) ? lex_qp_value() : lex_plain_value();
    if (!value) return 0;
    token_value = value;
    return STRING;
}

int lex_next_token(void) {
    free(token_value);
    token_value = NULL;
    if (modes[mode_top] == MODE_VALUES) return lex_value_token();
    for (;;) {
        int c = lex_getc();
        switch (c) {
        case ' ':
        case '\t': continue;
        case '\n': lex_line++; continue;
        case ':': return COLON;
        case ';': return SEMICOLON;
        case '=': return EQ;
        case LEX_EOF: return 0;
        default: break;
        }
        lex_unget(c);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 0;
        char *word = lex_word();
        if (!word) return 0;
        if (name_equal(word, "begin")) return lex_begin_end(word, 1);
        if (name_equal(word, "end")) return lex_begin_end(word, 0);
        token_value = word;
        return ID;
    }
}
