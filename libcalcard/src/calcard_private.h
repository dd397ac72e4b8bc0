/*
 * calcard_private.h - what the library's files share and never export.
 */
#ifndef CALCARD_PRIVATE_H
#define CALCARD_PRIVATE_H

#include "calcard.h"

#ifdef __cplusplus
extern "C" {
#endif

struct vobject {
    vobject *next;    /* next ring member, or next object of a list */
    const char *name; /* from the name table, one counted use */
    vobject *props;   /* LAST member of the ring, or NULL */
    uint16_t kind;    /* enum value_kind */
    union {
        char *text;
        uint32_t *wide;
        uint32_t uint;
        unsigned long ulong;
        void *raw;
        vobject *object;
    } value;
};

#define WIDE_LF 0x2028u /* Unicode line separator */
#define WIDE_CR 0x2029u /* Unicode paragraph separator */

/* names.c */
int name_equal(const char *a, const char *b); /* ASCII, ignoring case */
/* The table's spelling without interning: alias, row name or name. */
const char *prop_spelling(const char *name);
/* The field cursor: the next field name of the property being parsed. */
const char *const *field_cursor_get(void);
void field_cursor_set(const char *const *cursor);

/* Lexer modes. */
enum {
    MODE_BASE = 0,
    MODE_VCARD = 1,
    MODE_VEVENT = 3,
    MODE_VTODO = 4,
    MODE_VALUES = 5,
    MODE_BASE64 = 6,
    MODE_QUOTED_PRINTABLE = 7
};

/* lexer.c */
void lex_init(const char *block, size_t length, FILE *stream);
void lex_free(void);
int lex_next_token(void);
/* The value of the last token, or NULL; valid until a few more tokens
 * have been read, and handed back with lex_release(). */
char *lex_token_value(void);
/* Hands back a token value (or frees a string of the caller's own). */
void lex_release(char *value);
void lex_push_mode(int mode);
void lex_pop_mode(int all);
int lex_within_mode(int mode);
int lex_top_mode(void);
int lex_mode_depth(void); /* index of the top entry */
/* Pops the value and encoding modes of the property being read, back to
 * the mode of the block that holds it. */
void lex_pop_value_modes(void);
extern int lex_line; /* line counter, set by the parser */
/* Set when the input ended inside a block: the last object was cut off. */
extern int lex_truncated;

/* parser.y */
void report_error(const char *message);
void report_message(const char *message);
vobject *parse_current_property(void);

#ifdef __cplusplus
}
#endif

#endif
