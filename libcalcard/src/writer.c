/*
 * writer.c - vCard/vCalendar text from a tree, on a stream or in memory.
 *
 * Every property is one logical line; every LF that reaches the output
 * becomes CR LF.
 */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "calcard_private.h"

enum {
    SINK_GROWS = 1, /* the buffer is the writer's own and may grow */
    SINK_FAILED = 2 /* memory output failed; the rest is dropped */
};

/* The writer's own buffer grows in steps of this many bytes, by half its
 * size at a time, so that a long text costs a few reallocations and not
 * one per 256 bytes (which copies the text over and over). */
#define SINK_STEP 256

typedef struct out_sink {
    FILE *stream;
    char *buffer;
    size_t length;
    size_t limit;
    unsigned flags;
} out_sink;

static void sink_init_file(out_sink *sink, FILE *stream) {
    *sink = (out_sink){stream, NULL, 0, 0, 0};
}

static void sink_init_mem(out_sink *sink, char *buffer, size_t size) {
    if (buffer)
        *sink = (out_sink){NULL, buffer, 0, size, 0};
    else
        *sink = (out_sink){NULL, NULL, 0, 0, SINK_GROWS};
}

static void sink_putc(out_sink *sink, int byte) {
    if (sink->flags & SINK_FAILED) return;
    if (sink->stream) {
        putc(byte, sink->stream);
        return;
    }
    while (sink->length + 1 >= sink->limit) {
        if (!(sink->flags & SINK_GROWS)) {
            sink->flags |= SINK_FAILED;
            sink->buffer = NULL; /* the caller's buffer is left alone */
            return;
        }
        size_t grow = sink->limit / 2 / SINK_STEP * SINK_STEP;
        if (grow < SINK_STEP) grow = SINK_STEP;
        char *bigger = realloc(sink->buffer, sink->limit + grow);
        if (!bigger) {
            free(sink->buffer);
            sink->buffer = NULL;
            sink->flags |= SINK_FAILED;
            return;
        }
        sink->buffer = bigger;
        sink->limit += grow;
    }
    sink->buffer[sink->length++] = (char)byte;
}

static void sink_put(out_sink *sink, int byte) {
    if (byte == '\n') sink_putc(sink, '\r');
    sink_putc(sink, byte);
}

static void sink_puts(out_sink *sink, const char *text) {
    for (; *text; text++) sink_put(sink, (unsigned char)*text);
}

/* Names and parameter values are single words of a line: a line end
 * inside one would end the line, so it is written as a blank. */
static void sink_put_word(out_sink *sink, const char *text) {
    for (; *text; text++)
        sink_put(sink, *text == '\n' || *text == '\r' ? ' ' : (unsigned char)*text);
}

static void write_object(out_sink *sink, const vobject *obj);

static int is_block(const vobject *node) {
    const prop_info *row = node->name ? prop_lookup(node->name) : NULL;
    return row && (row->flags & PROP_BLOCK);
}

static int is_field_name(const prop_info *row, const char *name) {
    if (!row || !row->fields || !name) return 0;
    for (const char *const *f = row->fields; *f; f++)
        if (name_equal(*f, name)) return 1;
    return 0;
}

/* The 8-bit text of a text or wide value (new, or NULL for other kinds). */
static char *value_text(const vobject *node) {
    if (node->kind == VALUE_TEXT) return strdup(node->value.text ? node->value.text : "");
    if (node->kind == VALUE_WIDE) return wide_to_text(node->value.wide);
    return NULL;
}

static int has_line_end(const vobject *node) {
    if (node->kind == VALUE_TEXT && node->value.text)
        return strpbrk(node->value.text, "\r\n") != NULL;
    if (node->kind == VALUE_WIDE && node->value.wide)
        for (const uint32_t *u = node->value.wide; *u; u++)
            if (*u == WIDE_LF || *u == WIDE_CR || *u == '\n' || *u == '\r') return 1;
    return 0;
}

/* Whether a value starts with a blank or a tab, which the plain reader
 * skips at the start of a line's first value. */
static int starts_with_blank(const vobject *node) {
    if (!node) return 0;
    if (node->kind == VALUE_TEXT && node->value.text)
        return node->value.text[0] == ' ' || node->value.text[0] == '\t';
    if (node->kind == VALUE_WIDE && node->value.wide)
        return node->value.wide[0] == ' ' || node->value.wide[0] == '\t';
    return 0;
}

/* In a field, a ';' of the text is written "\=3B": decoded first, it is
 * the "\;" that readers which split fields after decoding (as
 * python3-vobject does) take for a ';' inside the field. */
static void write_qp(out_sink *sink, const char *text, int field) {
    int column = 0;
    /* Nothing at all reads back as no value; a soft line break before
     * the value's end reads as an empty one. */
    if (!*text) sink_puts(sink, "=\n");
    for (const char *start = text; *text; text++) {
        unsigned char c = (unsigned char)*text;
        if (column >= 74) {
            sink_puts(sink, "=\n");
            column = 0;
        }
        if (c == ';' && field) {
            sink_puts(sink, "\\=3B");
            column += 4;
            continue;
        }
        /* ';' would split the value when it is read back, and the reader
         * drops the blanks after a ';': a value's first blank is encoded
         * too (tabs always are). */
        if (c >= 0x20 && c <= 0x7e && c != '=' && c != ';' && !(text == start && c == ' ')) {
            sink_putc(sink, c);
            column++;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            sink_putc(sink, '=');
            sink_putc(sink, hex[c >> 4]);
            sink_putc(sink, hex[c & 15]);
            column += 3;
        }
    }
}

/* Plain text.  The reader turns a doubled backslash into one and keeps
 * any other backslash with the character after it, so only a backslash
 * before another one or at the end of the value is doubled: a last
 * backslash would otherwise join the line end or the ';' after it.
 * The reader skips the blanks at the start of a line's first value and
 * reads it, when it holds blanks only, as an empty text, but nothing at
 * all as no value: a text that is empty, or whose first value is (";x"),
 * starts with a blank.  (After a ';' the reader drops blanks anyway.) */
static void write_text(out_sink *sink, const char *text) {
    if (!*text || *text == ';') sink_put(sink, ' ');
    for (; *text; text++) {
        if (*text == '\\' && (text[1] == '\\' || text[1] == '\0')) sink_put(sink, '\\');
        sink_put(sink, (unsigned char)*text);
    }
}

/* A field of N, ADR, ORG or an alarm: a bare ';' would start the next
 * field, so it is written "\;", and a backslash before a ';' is doubled
 * like one before another backslash. */
static void write_field_text(out_sink *sink, const char *text) {
    if (!*text) sink_put(sink, ' '); /* as in write_text */
    for (; *text; text++) {
        if (*text == ';') {
            sink_puts(sink, "\\;");
            continue;
        }
        if (*text == '\\' && (text[1] == '\\' || text[1] == ';' || text[1] == '\0'))
            sink_put(sink, '\\');
        sink_put(sink, (unsigned char)*text);
    }
}

static void write_base64(out_sink *sink, const unsigned char *bytes, unsigned long size) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (size == 0) {
        sink_put(sink, '\n');
        return;
    }
    unsigned long groups = (size + 2) / 3;
    for (unsigned long g = 0; g < groups; g++) {
        unsigned long at = g * 3;
        unsigned long have = size - at < 3 ? size - at : 3;
        uint32_t acc = (uint32_t)bytes[at] << 16;
        if (have > 1) acc |= (uint32_t)bytes[at + 1] << 8;
        if (have > 2) acc |= bytes[at + 2];
        if (g % 16 == 0) sink_puts(sink, "    ");
        sink_putc(sink, alphabet[(acc >> 18) & 63]);
        sink_putc(sink, alphabet[(acc >> 12) & 63]);
        sink_putc(sink, have > 1 ? alphabet[(acc >> 6) & 63] : '=');
        sink_putc(sink, have > 2 ? alphabet[acc & 63] : '=');
        if (g % 16 == 15 || g == groups - 1) sink_put(sink, '\n');
    }
    sink_put(sink, '\n');
}

enum { ENC_PLAIN, ENC_QP, ENC_BASE64 };

static void write_value(out_sink *sink, const vobject *node, unsigned long size, int encoding,
                        int field) {
    char number[32];
    char *text = NULL;
    switch (node->kind) {
    case VALUE_TEXT:
    case VALUE_WIDE: text = value_text(node); break;
    case VALUE_UINT:
        snprintf(number, sizeof number, "%u", (unsigned)node->value.uint);
        text = strdup(number);
        break;
    case VALUE_ULONG:
        snprintf(number, sizeof number, "%lu", node->value.ulong);
        text = strdup(number);
        break;
    case VALUE_RAW:
        sink_put(sink, '\n');
        write_base64(sink, node->value.raw, node->value.raw ? size : 0);
        return;
    case VALUE_OBJECT:
        sink_put(sink, '\n');
        write_object(sink, node->value.object);
        return;
    default: return;
    }
    if (!text) return;
    if (encoding == ENC_BASE64) {
        /* The reader would decode it anyway: give it base64 to decode. */
        sink_put(sink, '\n');
        write_base64(sink, (const unsigned char *)text, strlen(text));
    } else if (encoding == ENC_QP) {
        write_qp(sink, text, field);
    } else if (field) {
        write_field_text(sink, text);
    } else {
        write_text(sink, text);
    }
    free(text);
}

/* Returns 1 when something was written. */
static int write_param(out_sink *sink, const vobject *m) {
    if (m->name) {
        const prop_info *row = prop_lookup(m->name);
        if (row && (row->flags & PROP_INTERNAL)) return 0;
        sink_put(sink, ';');
        sink_put_word(sink, m->name);
    } else {
        sink_put(sink, ';');
    }
    if (m->kind == VALUE_NONE) return 1;
    sink_put(sink, '=');
    char *text = value_text(m);
    if (text) {
        sink_put_word(sink, text);
        free(text);
    } else {
        write_value(sink, m, 0, ENC_PLAIN, 0);
    }
    return 1;
}

static int is_group_part(const vobject *m) {
    return m->name && name_equal(m->name, "Grouping") &&
           (m->kind == VALUE_TEXT || m->kind == VALUE_WIDE);
}

/* The first Grouping member that holds a group's name.  One without a
 * text (a parameter spelled GROUPING) is written as a parameter. */
static const vobject *first_grouping(const vobject *node) {
    vobject_iter it;
    vobject_iter_init(&it, node);
    while (vobject_iter_more(&it)) {
        const vobject *m = vobject_iter_next(&it);
        if (is_group_part(m)) return m;
    }
    return NULL;
}

/* g1.g2...gk.NAME from the chain of Grouping members, outermost first.
 * The whole name is written, however long, so that it reads back the
 * same. */
static void write_group_name(out_sink *sink, const vobject *prop) {
    size_t n = 0, room = 0;
    const vobject **chain = NULL;
    for (const vobject *g = first_grouping(prop); g; g = first_grouping(g)) {
        if (n == room) {
            room = room ? room * 2 : 8;
            const vobject **bigger = realloc(chain, room * sizeof *chain);
            if (!bigger) break;
            chain = bigger;
        }
        chain[n++] = g;
    }
    while (n-- > 0) {
        char *text = value_text(chain[n]);
        if (text) {
            sink_put_word(sink, text);
            free(text);
        }
        sink_put(sink, '.');
    }
    free(chain);
    sink_put_word(sink, prop->name);
}

/* The reader decodes a property's values as quoted-printable or base64
 * when any of its parameters is named so or has such a value (base64
 * first), so the writer encodes by the same rule. */
static int param_says(const vobject *m, const char *encoding, const char *alias) {
    if (m->name && (name_equal(m->name, encoding) || (alias && name_equal(m->name, alias))))
        return 1;
    char *text = value_text(m);
    int says = text && (name_equal(text, encoding) || (alias && name_equal(text, alias)));
    free(text);
    return says;
}

/* Whether member m of prop is written as a parameter and says encoding. */
static int written_param(const prop_info *row, const vobject *m) {
    if (is_field_name(row, m->name) || is_group_part(m)) return 0;
    const prop_info *mrow = m->name ? prop_lookup(m->name) : NULL;
    return !(mrow && (mrow->flags & PROP_INTERNAL));
}

/* Whether prop's values are read back as base64: its own value is raw
 * (";ENCODING=BASE64" is added then), or a parameter says so.  The
 * reader decodes every value of such a line into the property itself, so
 * fields cannot stand in value places: they are written as parameters
 * named for their field, which the reader takes for the same members. */
static int fields_as_params(const vobject *prop, const prop_info *row) {
    if (!row || !row->fields) return 0;
    if (prop->kind == VALUE_RAW) return 1;
    vobject_iter it;
    vobject_iter_init(&it, prop);
    while (vobject_iter_more(&it)) {
        const vobject *m = vobject_iter_next(&it);
        if (written_param(row, m) && param_says(m, "BASE64", NULL)) return 1;
    }
    return 0;
}

/* Whether a field reads back the same from a parameter value: a name
 * word starts with a letter or digit, ends at a tab, line end, ';', ':'
 * or '=', and is respelled as the property table spells it. */
static int field_fits_param(const vobject *m) {
    if (m->kind == VALUE_NONE || m->kind == VALUE_UINT || m->kind == VALUE_ULONG) return 1;
    char *text = value_text(m);
    if (!text) return 0;
    unsigned char c = (unsigned char)text[0];
    int fits = ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) &&
               !strpbrk(text, "\t\r\n;:=") && strcmp(prop_spelling(text), text) == 0;
    free(text);
    return fits;
}

static int is_begin_end(const char *word) {
    return word && (name_equal(word, "BEGIN") || name_equal(word, "END"));
}

/* Whether a value read after BEGIN: or END: would make a block line: it
 * starts with a block name, or with a word longer than a block name can
 * be, which ends the input there.  Quoted-printable output ends the word
 * at every byte it writes as "=XX". */
static int starts_block_word(const vobject *node, int qp) {
    char *text = node ? value_text(node) : NULL;
    if (!text) return 0;
    const unsigned char *word = (const unsigned char *)text + strspn(text, " \t");
    size_t n = 0, written = 0;
    for (; word[n]; n++) {
        unsigned char c = word[n];
        if (strchr(" \t\r\n;:=", c) || (qp && (c < 0x20 || c > 0x7e))) break;
        /* The reader sees the word as written: with the backslashes that
         * write_text doubles. */
        written++;
        if (!qp && c == '\\' && (word[n + 1] == '\\' || word[n + 1] == '\0')) written++;
    }
    static const char *const blocks[] = {"VCARD", "VCALENDAR", "VEVENT", "VTODO"};
    int block = written > 31;
    for (size_t i = 0; i < 4 && !block; i++)
        block = n == strlen(blocks[i]) && strncasecmp((const char *)word, blocks[i], n) == 0;
    free(text);
    return block;
}

/* The colon before the values.  After the word BEGIN or END (the name, a
 * parameter without value or a parameter's value) a value such as VTODO
 * would read back as a block line; a line end before the colon keeps the
 * parser reading a property, since it skips line ends between names and
 * punctuation. */
static void put_colon(out_sink *sink, int after_begin_end, const vobject *first, int encoding) {
    /* Base64 output starts on the next line. */
    if (after_begin_end && encoding != ENC_BASE64 && starts_block_word(first, encoding == ENC_QP))
        sink_put(sink, '\n');
    sink_put(sink, ':');
}

/* Whether a member named for a block is written as a nested block: only
 * events and to-dos inside a calendar, the nesting the parser reads back.
 * Elsewhere such a member (a line that held only the name VCARD, say) is
 * written as a property, so that it cannot open or close a block. */
static int nests_as_block(const vobject *parent, const vobject *prop) {
    return parent && parent->name && name_equal(parent->name, "VCALENDAR") &&
           (name_equal(prop->name, "VEVENT") || name_equal(prop->name, "VTODO"));
}

static void write_property(out_sink *sink, const vobject *parent, const vobject *prop) {
    int qp = 0, base64 = 0, encoding = ENC_PLAIN;
    int bare = 0;   /* the last word written is BEGIN or END */
    int fields = 0; /* number of field places written */
    int in_params = 0;
    const prop_info *row = NULL;
    if (prop->name) {
        row = prop_lookup(prop->name);
        if (row && (row->flags & PROP_BLOCK) && nests_as_block(parent, prop)) {
            write_object(sink, prop);
            return;
        }
        in_params = fields_as_params(prop, row);
        if (first_grouping(prop)) {
            write_group_name(sink, prop);
        } else {
            sink_put_word(sink, prop->name);
            bare = is_begin_end(prop->name);
        }

        int line_end = has_line_end(prop);
        vobject_iter it;
        vobject_iter_init(&it, prop);
        while (vobject_iter_more(&it)) {
            const vobject *m = vobject_iter_next(&it);
            int field = is_field_name(row, m->name) && !in_params;
            int skip = field || is_group_part(m);
            if (!skip && write_param(sink, m)) {
                char *text = value_text(m);
                bare = m->kind == VALUE_NONE ? is_begin_end(m->name) : is_begin_end(text);
                free(text);
                if (param_says(m, "QUOTED-PRINTABLE", "QP")) qp = 1;
                if (param_says(m, "BASE64", NULL)) base64 = 1;
            }
            if (field && (has_line_end(m) || starts_with_blank(m))) line_end = 1;
        }
        /* A line end in a plain value would end the property's line, and
         * blanks that start a value would be skipped. */
        if (starts_with_blank(prop)) line_end = 1;
        if (line_end && !qp && !base64) {
            sink_puts(sink, ";ENCODING=QUOTED-PRINTABLE");
            qp = 1;
            bare = 0;
        }
        /* Raw bytes are written as base64 lines; say so for the reader. */
        if (prop->kind == VALUE_RAW && !base64) {
            sink_puts(sink, ";ENCODING=BASE64");
            bare = 0;
        }

        encoding = base64 ? ENC_BASE64 : qp ? ENC_QP : ENC_PLAIN;
        if (row && row->fields) {
            int total = 0, count = 0;
            for (const char *const *f = row->fields; *f; f++) {
                total++;
                if (vobject_find_prop(prop, *f)) count = total;
            }
            /* An own value comes after every field place, where the
             * parser puts values beyond the last field, with or without
             * field members: "N:;;;;;x" reads back as it was read. */
            fields = in_params ? 0 : prop->kind != VALUE_NONE ? total : count;
            if (!in_params || prop->kind == VALUE_NONE)
                put_colon(sink, bare, vobject_find_prop(prop, row->fields[0]), encoding);
            for (int i = 0; i < fields; i++) {
                if (i > 0) sink_put(sink, ';');
                const vobject *m = vobject_find_prop(prop, row->fields[i]);
                if (m) write_value(sink, m, 0, encoding, 1);
            }
        }
    }
    if (prop->kind != VALUE_NONE) {
        const vobject *datasize = vobject_find_prop(prop, "DATASIZE");
        unsigned long size = datasize ? vobject_ulong(datasize) : 0;
        if (fields > 0)
            sink_put(sink, ';');
        else
            put_colon(sink, bare, prop, encoding);
        write_value(sink, prop, size, encoding, 0);
    }
    sink_put(sink, '\n');
}

/* Whether a parameter value of the tree holds a byte that would end it
 * early when read back (':' ends the parameters, ';' starts another, '='
 * is read as a second one).  The format has no escape for these; such a
 * tree is refused rather than written so that it reads back changed. */
static int refused_tree(const vobject *obj) {
    vobject_iter it;
    vobject_iter_init(&it, obj);
    while (vobject_iter_more(&it)) {
        const vobject *prop = vobject_iter_next(&it);
        if (prop->kind == VALUE_OBJECT && prop->value.object && refused_tree(prop->value.object))
            return 1;
        if (is_block(prop)) {
            if (refused_tree(prop)) return 1;
            continue;
        }
        const prop_info *row = prop->name ? prop_lookup(prop->name) : NULL;
        int in_params = fields_as_params(prop, row);
        vobject_iter mt;
        vobject_iter_init(&mt, prop);
        while (vobject_iter_more(&mt)) {
            const vobject *m = vobject_iter_next(&mt);
            if (is_field_name(row, m->name) && in_params) {
                if (!field_fits_param(m)) return 1;
                continue;
            }
            if (is_field_name(row, m->name) || is_group_part(m)) continue;
            char *text = value_text(m);
            int bad = text && strpbrk(text, ":;=") != NULL;
            free(text);
            if (bad) return 1;
        }
    }
    return 0;
}

static int refused_list(const vobject *list, int all) {
    for (; list; list = all ? list->next : NULL)
        if (refused_tree(list)) {
            errno = EINVAL;
            return 1;
        }
    return 0;
}

static void write_object(out_sink *sink, const vobject *obj) {
    if (!obj || !is_block(obj)) return;
    sink_puts(sink, "BEGIN:");
    sink_put_word(sink, obj->name);
    sink_put(sink, '\n');
    vobject_iter it;
    vobject_iter_init(&it, obj);
    while (vobject_iter_more(&it)) write_property(sink, obj, vobject_iter_next(&it));
    sink_puts(sink, "END:");
    sink_put_word(sink, obj->name);
    sink_puts(sink, "\n\n");
}

void vobject_write(FILE *stream, const vobject *obj) {
    if (!stream || refused_list(obj, 0)) return;
    out_sink sink;
    sink_init_file(&sink, stream);
    write_object(&sink, obj);
}

void vobject_write_file(const char *path, const vobject *obj) {
    if (refused_list(obj, 0)) return;
    FILE *f = path ? fopen(path, "w") : NULL;
    if (!f) return;
    vobject_write(f, obj);
    fclose(f);
}

void vobject_list_write_file(const char *path, const vobject *list) {
    if (refused_list(list, 1)) return;
    FILE *f = path ? fopen(path, "w") : NULL;
    if (!f) return;
    out_sink sink;
    sink_init_file(&sink, f);
    for (; list; list = list->next) write_object(&sink, list);
    fclose(f);
}

static char *finish_mem(out_sink *sink, size_t *length) {
    if (length) *length = sink->length;
    sink_putc(sink, '\0');
    if (sink->flags & SINK_FAILED) return NULL;
    return sink->buffer;
}

char *vobject_write_mem(char *buffer, size_t *length, const vobject *obj) {
    if (refused_list(obj, 0)) {
        if (length) *length = 0;
        return NULL;
    }
    out_sink sink;
    sink_init_mem(&sink, buffer, buffer && length ? *length : 0);
    write_object(&sink, obj);
    return finish_mem(&sink, length);
}

char *vobject_list_write_mem(char *buffer, size_t *length, const vobject *list) {
    if (refused_list(list, 1)) {
        if (length) *length = 0;
        return NULL;
    }
    out_sink sink;
    sink_init_mem(&sink, buffer, buffer && length ? *length : 0);
    for (; list; list = list->next) write_object(&sink, list);
    return finish_mem(&sink, length);
}
