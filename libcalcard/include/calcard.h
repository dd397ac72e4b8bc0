/*
 * calcard.h - vCard and vCalendar objects: parse, build, walk, write.
 *
 * Text is parsed into a list of vobject trees.  One node type serves for
 * objects (VCARD, VCALENDAR, VEVENT, VTODO), their properties, and the
 * parameters and fields of properties.  A node has a name, one value of a
 * kind below and a ring of member nodes that comes back in the order the
 * members were added.  Top-level objects are chained into a NULL-ended list.
 *
 * Ownership: lists and objects the library returns or builds belong to the
 * caller, who frees them with vobject_free() or vobject_list_free().  Text
 * and wide strings that the library converts or writes for the caller are
 * malloc()ed and freed by the caller with free().  Names and values read from
 * a node stay owned by the node and by the name table; the name table lives
 * until vobject_clear_names().
 *
 * The library keeps process-wide state (name table, parser): use it from one
 * thread at a time.  Allocation failures give NULL (or leave a value unset);
 * the tree and the name table stay consistent.
 */
#ifndef CALCARD_H
#define CALCARD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vobject vobject;

/* The kind of a node's value. */
enum value_kind {
    VALUE_NONE = 0,  /* no value */
    VALUE_TEXT = 1,  /* NUL-terminated 8-bit text, owned by the node */
    VALUE_WIDE = 2,  /* 0-ended 32-bit units, one per byte, owned */
    VALUE_UINT = 3,  /* unsigned 32-bit number */
    VALUE_ULONG = 4, /* unsigned long */
    VALUE_RAW = 5,   /* bytes, owned; their count is the DATASIZE member */
    VALUE_OBJECT = 6 /* a nested vobject, owned and freed with the node */
};

/* Flags of a property table row. */
enum {
    PROP_BLOCK = 1,   /* opens a BEGIN:/END: block */
    PROP_INTERNAL = 2 /* never written as a parameter (DATASIZE) */
};

/* A row of the table of known property names. */
typedef struct prop_info {
    const char *name;
    const char *alias;         /* canonical name to use instead, or NULL */
    const char *const *fields; /* NULL-ended field names, or NULL */
    unsigned flags;
} prop_info;

/* Walks a property ring; lives on the caller's stack. */
typedef struct vobject_iter {
    vobject *start;   /* the ring's last member, or NULL */
    vobject *current; /* NULL before the first step */
} vobject_iter;

/* Receives the parser's messages ("parse error at line 7"). */
typedef void (*vobject_error_handler)(const char *message);

/* ---- Names ------------------------------------------------------------ */

/* The name table's string for name (case-insensitive match); one more use
 * is counted, or a copy becomes a new entry.  NULL when out of memory. */
const char *name_intern(const char *name);

/* Drops one use of name; the entry goes at 0 uses.  Unknown names are
 * ignored. */
void name_release(const char *name);

/* Frees every name of the table whatever its use count.  Call it only when
 * no node is alive (for instance right after vobject_list_free()). */
void vobject_clear_names(void);

/* The first known property whose name equals name ignoring case, or NULL. */
const prop_info *prop_lookup(const char *name);

/* name_intern() of the canonical spelling: the row's alias, else the row's
 * name, else name itself when it is unknown ("tel" gives "TEL", "qp" gives
 * "QUOTED-PRINTABLE").  The caller holds one use of the result. */
const char *prop_canonical_name(const char *name);

/* The same; also points the parser's field cursor at the row's field names. */
const char *prop_canonical_name_fields(const char *name);

/* ---- Building --------------------------------------------------------- */

/* A new node named name (interned), without value or members.  NULL when
 * out of memory. */
vobject *vobject_new(const char *name);

/* The same with a name of which the caller holds one use; the use passes
 * to the node (also on failure, when the use is released). */
vobject *vobject_new_interned(const char *iname);

/* Appends prop as obj's last member; returns prop (NULL when either is
 * NULL, and then nothing changes). */
vobject *vobject_add_prop_node(vobject *obj, vobject *prop);

/* Appends a new member named name (stored as given); returns it or NULL. */
vobject *vobject_add_prop(vobject *obj, const char *name);
vobject *vobject_add_prop_interned(vobject *obj, const char *iname);

/* Appends a member named name holding text as a wide string; returns it or
 * NULL.  The member is added even when the conversion fails (no value). */
vobject *vobject_add_prop_text(vobject *obj, const char *name, const char *text);

/* Appends a member holding size raw bytes (see vobject_set_raw_take); the
 * _take form takes ownership of bytes, the other copies them. */
vobject *vobject_add_prop_raw_take(vobject *obj, const char *name, void *bytes, unsigned long size);
vobject *vobject_add_prop_raw(vobject *obj, const char *name, const void *bytes,
                              unsigned long size);

/* Appends a property for a dotted name g1.g2...gk.NAME: a member with the
 * canonical spelling of NAME, carrying a chain of "Grouping" members that
 * hold gk (outermost) down to g1.  Returns the property (not a Grouping
 * node), or NULL.  Also sets the field cursor for NAME. */
vobject *vobject_add_group_prop(vobject *obj, const char *dotted);

/* Links obj at the end of the list whose first-object pointer is *head and
 * sets obj's next link to NULL. */
void vobject_list_append(vobject **head, vobject *obj);

/* ---- Reading and setting values --------------------------------------- */
/* Setters store the new value without freeing an old one: a caller that
 * replaces an owned value frees the old one first (except raw blocks, which
 * vobject_set_raw_take replaces itself).  Getters check the kind and give
 * NULL or 0 when the node holds another kind (or obj is NULL). */

const char *vobject_name(const vobject *obj);
int vobject_kind(const vobject *obj);
vobject *vobject_list_next(const vobject *obj);

/* Stores a name that the table already holds, without counting a use and
 * without releasing the old name. */
void vobject_set_name(vobject *obj, const char *iname);

const char *vobject_text(const vobject *obj);
/* Stores a copy of text; returns the copy, or NULL (value unchanged). */
const char *vobject_set_text(vobject *obj, const char *text);
/* Stores text itself (malloc()ed; the node now owns it). */
const char *vobject_set_text_take(vobject *obj, char *text);

const uint32_t *vobject_wide(const vobject *obj);
/* Stores a copy of wide (units and the 0 unit); returns it or NULL. */
const uint32_t *vobject_set_wide(vobject *obj, const uint32_t *wide);
const uint32_t *vobject_set_wide_take(vobject *obj, uint32_t *wide);

uint32_t vobject_uint(const vobject *obj);
void vobject_set_uint(vobject *obj, uint32_t value);
unsigned long vobject_ulong(const vobject *obj);
void vobject_set_ulong(vobject *obj, unsigned long value);

/* The raw bytes; their count is the VALUE_ULONG of the DATASIZE member. */
const void *vobject_raw(const vobject *obj);
/* Stores bytes as the raw value (the node owns them), no DATASIZE. */
void vobject_set_raw_pointer(vobject *obj, void *bytes);

vobject *vobject_object(const vobject *obj);
/* Stores a nested object; the node now owns it. */
void vobject_set_object(vobject *obj, vobject *nested);

/* obj holds bytes (malloc()ed; the node owns them) and its DATASIZE member
 * holds size.  A raw block obj already holds is freed and its DATASIZE
 * member updated, so a second call replaces the first.  Returns obj. */
vobject *vobject_set_raw_take(vobject *obj, void *bytes, unsigned long size);

/* The same with a copy of bytes (size 0: bytes is a NUL-terminated text,
 * copied up to the NUL).  When no copy can be made the value is none and
 * DATASIZE holds 0.  Returns obj. */
vobject *vobject_set_raw(vobject *obj, const void *bytes, unsigned long size);

/* The first member of obj named name (ignoring case), or NULL. */
vobject *vobject_find_prop(const vobject *obj, const char *name);

/* ---- Iterating a property ring ---------------------------------------- */
/*     vobject_iter it; vobject_iter_init(&it, obj);
 *     while (vobject_iter_more(&it)) { vobject *p = vobject_iter_next(&it); }
 * yields the members first to last, each once. */

void vobject_iter_init(vobject_iter *iter, const vobject *obj);
/* Starts from the ring whose last member is *link. */
void vobject_iter_init_link(vobject_iter *iter, vobject *const *link);
int vobject_iter_more(const vobject_iter *iter);
vobject *vobject_iter_next(vobject_iter *iter);

/* ---- Freeing ---------------------------------------------------------- */

/* Frees obj, its members, its value and nested objects (NULL allowed).
 * Deep trees are freed without recursion. */
void vobject_free(vobject *obj);
/* Frees every object of a top-level list. */
void vobject_list_free(vobject *list);

/* ---- Wide strings ----------------------------------------------------- */
/* One 32-bit unit per byte; LF is held as 0x2028, CR as 0x2029.  Results
 * are malloc()ed and belong to the caller; NULL when out of memory. */

/* text NULL gives an empty wide string.  *size_out (when given) receives
 * (length + 1) * 4. */
uint32_t *text_to_wide(const char *text, size_t *size_out);
/* Units before the 0 unit (0 for NULL). */
size_t wide_length(const uint32_t *wide);
/* 0x2028 gives LF, 0x2029 CR, any other unit its low 8 bits.  wide NULL
 * (a value that is not wide) gives an empty text. */
char *wide_to_text(const uint32_t *wide);
/* A copy of n bytes plus a NUL byte (n 0: bytes is a NUL-terminated text). */
char *copy_bytes(const void *bytes, size_t n);

/* ---- Readable dump ---------------------------------------------------- */

/* Writes obj, its value and its members, one indented line per node. */
void vobject_print(FILE *stream, const vobject *obj);
/* The same into a file opened with mode "w"; nothing when it can't open. */
void vobject_print_file(const char *path, const vobject *obj);
void vobject_list_print_file(const char *path, const vobject *list);

/* ---- Parsing ---------------------------------------------------------- */
/* Each gives the top-level list of the objects in the text (owned by the
 * caller), or NULL when the text fails to parse; nothing of a failed parse
 * is kept, except that a text cut off inside its last object gives the
 * objects before it (and a "parse error" message).  Messages go to the
 * error handler.
 *
 * Damage stays inside its object: a card or calendar whose END line is
 * missing or damaged ends at the next BEGIN of a card or calendar (an
 * event or to-do at the next BEGIN of one, or at the calendar's END), and a
 * line inside a block that starts with no name is skipped with a message.
 * Between objects, byte-order marks are skipped, and a line that starts
 * with neither a letter nor a digit is skipped up to the next BEGIN line.
 * Base64 data ends at an empty line or before a line holding ':' (no base64
 * line can).  In a field of N, ADR, ORG or an alarm, "\;" is a ';' of the
 * field.  There is no limit on the number of objects, properties or values
 * other than memory; a stream is read whole before it is parsed. */

vobject *vobject_parse_buffer(const char *block, size_t length);
/* On failure the stream is set back to where it stood (when it can seek);
 * on success it stands where reading stopped. */
vobject *vobject_parse_stream(FILE *stream);
/* "can't open file '%s' for reading\n" goes to the handler when path does
 * not open. */
vobject *vobject_parse_file(const char *path);
/* NULL drops messages (the default).  Kept across parses. */
void vobject_set_error_handler(vobject_error_handler handler);

/* ---- Writing ---------------------------------------------------------- */
/* Only objects named VCALENDAR, VCARD, VEVENT or VTODO are written, each
 * as BEGIN:/END: lines followed by an empty line; VEVENT and VTODO members
 * of a VCALENDAR nest as blocks, other members are property lines.  Every
 * line ends in CR LF.  Values are quoted-printable when a parameter (QP,
 * QUOTED-PRINTABLE, or a value so named) says so, and also when they hold
 * a line end (";ENCODING=QUOTED-PRINTABLE" is then added); raw values are
 * indented base64 lines ended by an empty line (";ENCODING=BASE64" is
 * added when no parameter names BASE64).  A ';' inside a field of N, ADR,
 * ORG or an alarm is written "\;"; the text of a fielded property's own
 * follows every field place (ORG "Acme" is ORG:;;;;;Acme).  The fields of
 * a property written in base64 are parameters named for their field
 * (N;G=John;ENCODING=BASE64:), since every value of such a line is data.
 *
 * A tree holding a parameter value with ':', ';' or '=' (which the format
 * cannot carry: the value would end there when read back), or a field of a
 * base64 property that a parameter value cannot carry as it is (empty, not
 * starting with a letter or digit, holding a tab, a line end, ':', ';' or
 * '=', or spelled otherwise than the property table spells it), is refused
 * whole: nothing is written, files are not opened, the memory forms give
 * NULL, and errno is EINVAL. */

void vobject_write(FILE *stream, const vobject *obj);
/* Into a file opened with mode "w"; nothing when it can't open. */
void vobject_write_file(const char *path, const vobject *obj);
void vobject_list_write_file(const char *path, const vobject *list);

/* Writes into buffer of *length bytes (at most *length - 2 text bytes and a
 * NUL), or, with buffer NULL, into a buffer of the writer's own that the
 * caller frees.  *length (when length is given) receives the number of text
 * bytes stored, without the NUL.  Returns the buffer holding the text and a
 * NUL, or NULL when the caller's buffer is too small or memory ran out (a
 * buffer of the writer's own is then freed). */
char *vobject_write_mem(char *buffer, size_t *length, const vobject *obj);
char *vobject_list_write_mem(char *buffer, size_t *length, const vobject *list);

#ifdef __cplusplus
}
#endif

#endif
