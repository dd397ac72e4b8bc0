/*
 * names.c - the table of interned names and the table of known properties.
 */
#include <stdlib.h>
#include <string.h>

#include "calcard_private.h"

/* Keeps one shared, use-counted copy of each name spelling and maps known property names, in any
   case, to their rows. prop_lookup() finds a row through an index built on its first call, and the
   canonical-name functions turn that row, or an unknown name as it stands, into an interned
   string. Whoever receives such a string holds one use and gives it back with name_release(); the
   last release frees it. prop_canonical_name_fields() also leaves the row's field list in a shared
   cursor. All this is process-wide state changed without a lock, so calls must not overlap. */
#define NAME_BUCKETS 255

/* One spelling in a bucket's chain. The entry owns string, and uses counts the interns not yet
   released. */
struct name_entry {
    struct name_entry *next;
    char *string;
    unsigned long uses;
};

static struct name_entry *name_table[NAME_BUCKETS];

/* The entry of each table row's canonical spelling, once interned: the
 * parser interns one for every property and parameter, and this spares
 * hashing and comparing it again.  Emptied whenever an entry is freed. */
#define PROP_ROWS 160
static struct name_entry *row_entry[PROP_ROWS];
static void row_entries_forget(void) {
    memset(row_entry, 0, sizeof row_entry);
}

/* ASCII lower case of every byte, by table: names are compared and hashed
 * once or twice per property, and a lookup is cheaper than the range test. */
#define L8(c) (c), (c) + 1, (c) + 2, (c) + 3, (c) + 4, (c) + 5, (c) + 6, (c) + 7
#define L32(c) L8(c), L8((c) + 8), L8((c) + 16), L8((c) + 24)
static const unsigned char lower_table[256] = {
    L32(0), L32(32), '@', L8('a'), L8('i'), L8('q'),  'y',      'z',      '[',
    '\\',   ']',     '^', '_',     L32(96), L32(128), L32(160), L32(192), L32(224),
};
#undef L32
#undef L8

static int ascii_lower(int c) {
    return lower_table[c];
}

/* Returns 1 when the names match without regard to ASCII case. Neither may be NULL. */
int name_equal(const char *a, const char *b) {
    for (;; a++, b++) {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        /* Only byte 0 folds to 0, so a name that is a prefix of the other fails here at its end.
           Past this line a zero ca means that both names have ended. */
        if (ca != cb && lower_table[ca] != lower_table[cb]) return 0;
        if (!ca) return 1;
    }
}

/* Sum of position times signed byte, wrapping in 32 bits.  Unsigned
 * arithmetic gives the same bits as the two's-complement sum without the
 * undefined behaviour of signed overflow. */
static unsigned name_hash(const char *name) {
    uint32_t sum = 0;
    /* The first byte is multiplied by 0 and so has no effect, and case is not folded: "TEL" gives
       1*69 + 2*76 = 221, while "tel" gives 317, which is bucket 62. These two spellings therefore
       get separate entries, although name_equal() calls them equal. */
    for (uint32_t i = 0; name[i]; i++) sum += i * (uint32_t)(int32_t)(signed char)name[i];
    return sum % NAME_BUCKETS;
}

/* The entry of name with one more use, or NULL when out of memory. */
static struct name_entry *intern_entry(const char *name) {
    unsigned b = name_hash(name);
    for (struct name_entry *e = name_table[b]; e; e = e->next) {
        if (name_equal(e->string, name)) {
            e->uses++;
            return e;
        }
    }
    struct name_entry *e = malloc(sizeof *e);
    if (!e) return NULL;
    /* The entry is linked only after both allocations succeed, so running out of memory leaves the
       table as it was. */
    e->string = strdup(name);
    if (!e->string) {
        free(e);
        return NULL;
    }
    e->uses = 1;
    e->next = name_table[b];
    name_table[b] = e;
    return e;
}

/* The result belongs to the table and stays valid until its uses are released. It can differ from
   the argument in the case of the first letter, since "tEL" and "TEL" share a bucket and the
   spelling interned first is kept. */
const char *name_intern(const char *name) {
    if (!name) return NULL;
    struct name_entry *e = intern_entry(name);
    return e ? e->string : NULL;
}

/* Gives back one use. Pass the interned string itself or the same spelling, because the bucket
   depends on case. A name that is not in the table is ignored. */
void name_release(const char *name) {
    if (!name) return;
    struct name_entry **link = &name_table[name_hash(name)];
    for (; *link; link = &(*link)->next) {
        struct name_entry *e = *link;
        if (name_equal(e->string, name)) {
            if (--e->uses == 0) {
                /* Must come before the entry is freed, as row_entry may still point to it. The
                   argument may be e->string itself, so name must not be read after the free below. */
                row_entries_forget();
                *link = e->next;
                free(e->string);
                free(e);
            }
            return;
        }
    }
}

/* Frees every entry whatever its use count, so interned names still held elsewhere, such as those
   in live objects, are invalid afterwards and must not be released. The table itself stays ready
   for new names. */
void vobject_clear_names(void) {
    row_entries_forget();
    for (int b = 0; b < NAME_BUCKETS; b++) {
        struct name_entry *e = name_table[b];
        while (e) {
            struct name_entry *next = e->next;
            free(e->string);
            free(e);
            e = next;
        }
        name_table[b] = NULL;
    }
}

/* The order of these lists is the order of the values between semicolons, and the writer relies on
   it: moving an entry moves its value in the output. The closing NULL ends each scan. */
static const char *const adr_fields[] = {"BOX", "EXT ADD", "STREET", "L", "R", "PC", "C", NULL};
/* An N that has only F and NPRE members is written with four places, the two in the middle empty:
   F;;;NPRE. */
static const char *const n_fields[] = {"F", "G", "ADDN", "NPRE", "NSUF", NULL};
static const char *const org_fields[] = {"ORGNAME", "OUN", "OUN2", "OUN3", "OUN4", NULL};
static const char *const aalarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "AUDIOCONTENT",
                                            NULL};
static const char *const dalarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "DISPLAYSTRING",
                                            NULL};
static const char *const malarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT",
                                            "EMAIL",   "NOTE",       NULL};
static const char *const palarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "PROCEDURENAME",
                                            NULL};

/* 159 rows; ROLE, NOTE and GEO stand twice and lookups take the first. */
static const prop_info prop_table[] = {
    {"7BIT", NULL, NULL, 0},
    {"8BIT", NULL, NULL, 0},
    {"AALARM", NULL, aalarm_fields, 0},
    {"ADDN", NULL, NULL, 0},
    {"ADR", NULL, adr_fields, 0},
    {"AGENT", NULL, NULL, 0},
    {"AIFF", NULL, NULL, 0},
    {"AOL", NULL, NULL, 0},
    {"APPLELINK", NULL, NULL, 0},
    {"ATTACH", NULL, NULL, 0},
    {"ATTENDEE", NULL, NULL, 0},
    {"ATTMAIL", NULL, NULL, 0},
    {"AUDIOCONTENT", NULL, NULL, 0},
    {"AVI", NULL, NULL, 0},
    {"BASE64", NULL, NULL, 0},
    {"BBS", NULL, NULL, 0},
    {"BDAY", NULL, NULL, 0},
    {"BMP", NULL, NULL, 0},
    {"BODY", NULL, NULL, 0},
    {"ROLE", NULL, NULL, 0},
    {"VCALENDAR", NULL, NULL, PROP_BLOCK},
    {"CAP", NULL, NULL, 0},
    {"VCARD", NULL, NULL, PROP_BLOCK},
    {"CAR", NULL, NULL, 0},
    {"CATEGORIES", NULL, NULL, 0},
    {"CELL", NULL, NULL, 0},
    {"CGM", NULL, NULL, 0},
    {"CS", NULL, NULL, 0},
    {"CID", "CONTENT-ID", NULL, 0},
    {"CIS", NULL, NULL, 0},
    {"L", NULL, NULL, 0},
    {"CLASS", NULL, NULL, 0},
    {"NOTE", NULL, NULL, 0},
    {"COMPLETED", NULL, NULL, 0},
    {"CONTENT-ID", NULL, NULL, 0},
    {"C", NULL, NULL, 0},
    {"DALARM", NULL, dalarm_fields, 0},
    {"DATASIZE", NULL, NULL, PROP_INTERNAL},
    {"DAYLIGHT", NULL, NULL, 0},
    {"DCREATED", NULL, NULL, 0},
    {"LABEL", NULL, NULL, 0},
    {"DESCRIPTION", NULL, NULL, 0},
    {"DIB", NULL, NULL, 0},
    {"DISPLAYSTRING", NULL, NULL, 0},
    {"DOM", NULL, NULL, 0},
    {"DTEND", NULL, NULL, 0},
    {"DTSTART", NULL, NULL, 0},
    {"DUE", NULL, NULL, 0},
    {"EMAIL", NULL, NULL, 0},
    {"ENCODING", NULL, NULL, 0},
    {"END", NULL, NULL, 0},
    {"VEVENT", NULL, NULL, PROP_BLOCK},
    {"EWORLD", NULL, NULL, 0},
    {"EXNUM", NULL, NULL, 0},
    {"EXDATE", NULL, NULL, 0},
    {"EXPECT", NULL, NULL, 0},
    {"EXT ADD", NULL, NULL, 0},
    {"F", NULL, NULL, 0},
    {"FAX", NULL, NULL, 0},
    {"FN", NULL, NULL, 0},
    {"GEO", NULL, NULL, 0},
    {"GEO", NULL, NULL, 0},
    {"GIF", NULL, NULL, 0},
    {"G", NULL, NULL, 0},
    {"Grouping", NULL, NULL, 0},
    {"HOME", NULL, NULL, 0},
    {"IBMMail", NULL, NULL, 0},
    {"INLINE", NULL, NULL, 0},
    {"INTL", NULL, NULL, 0},
    {"INTERNET", NULL, NULL, 0},
    {"ISDN", NULL, NULL, 0},
    {"JPEG", NULL, NULL, 0},
    {"LANG", NULL, NULL, 0},
    {"LAST-MODIFIED", NULL, NULL, 0},
    {"REV", NULL, NULL, 0},
    {"LOCATION", NULL, NULL, 0},
    {"LOGO", NULL, NULL, 0},
    {"MAILER", NULL, NULL, 0},
    {"MALARM", NULL, malarm_fields, 0},
    {"MCIMAIL", NULL, NULL, 0},
    {"MSG", NULL, NULL, 0},
    {"MET", NULL, NULL, 0},
    {"MODEM", NULL, NULL, 0},
    {"MPEG2", NULL, NULL, 0},
    {"MPEG", NULL, NULL, 0},
    {"MSN", NULL, NULL, 0},
    {"NPRE", NULL, NULL, 0},
    {"N", NULL, n_fields, 0},
    {"NSUF", NULL, NULL, 0},
    {"NOTE", NULL, NULL, 0},
    {"ORGNAME", NULL, NULL, 0},
    {"ORG", NULL, org_fields, 0},
    {"OUN2", NULL, NULL, 0},
    {"OUN3", NULL, NULL, 0},
    {"OUN4", NULL, NULL, 0},
    {"OUN", NULL, NULL, 0},
    {"PAGER", NULL, NULL, 0},
    {"PALARM", NULL, palarm_fields, 0},
    {"PARCEL", NULL, NULL, 0},
    {"PART", NULL, NULL, 0},
    {"PCM", NULL, NULL, 0},
    {"PDF", NULL, NULL, 0},
    {"PGP", NULL, NULL, 0},
    {"PHOTO", NULL, NULL, 0},
    {"PICT", NULL, NULL, 0},
    {"PMB", NULL, NULL, 0},
    {"BOX", NULL, NULL, 0},
    {"PC", NULL, NULL, 0},
    {"POSTAL", NULL, NULL, 0},
    {"POWERSHARE", NULL, NULL, 0},
    {"PREF", NULL, NULL, 0},
    {"PRIORITY", NULL, NULL, 0},
    {"PROCEDURENAME", NULL, NULL, 0},
    {"PRODID", NULL, NULL, 0},
    {"PRODIGY", NULL, NULL, 0},
    {"SOUND", NULL, NULL, 0},
    {"PS", NULL, NULL, 0},
    {"KEY", NULL, NULL, 0},
    {"QP", "QUOTED-PRINTABLE", NULL, 0},
    {"QTIME", NULL, NULL, 0},
    {"QUOTED-PRINTABLE", NULL, NULL, 0},
    {"RDATE", NULL, NULL, 0},
    {"R", NULL, NULL, 0},
    {"RELATED-TO", NULL, NULL, 0},
    {"REPEATCOUNT", NULL, NULL, 0},
    {"RESOURCES", NULL, NULL, 0},
    {"RNUM", NULL, NULL, 0},
    {"ROLE", NULL, NULL, 0},
    {"RRULE", NULL, NULL, 0},
    {"RSVP", NULL, NULL, 0},
    {"RUNTIME", NULL, NULL, 0},
    {"SEQUENCE", NULL, NULL, 0},
    {"SNOOZETIME", NULL, NULL, 0},
    {"START", NULL, NULL, 0},
    {"STATUS", NULL, NULL, 0},
    {"STREET", NULL, NULL, 0},
    {"SUBTYPE", NULL, NULL, 0},
    {"SUMMARY", NULL, NULL, 0},
    {"TEL", NULL, NULL, 0},
    {"TIFF", NULL, NULL, 0},
    {"TZ", NULL, NULL, 0},
    {"TITLE", NULL, NULL, 0},
    {"TLX", NULL, NULL, 0},
    {"VTODO", NULL, NULL, PROP_BLOCK},
    {"TRANSP", NULL, NULL, 0},
    {"UID", NULL, NULL, 0},
    {"URL", NULL, NULL, 0},
    {"URLVAL", NULL, NULL, 0},
    {"VALUE", NULL, NULL, 0},
    {"VERSION", NULL, NULL, 0},
    {"VIDEO", NULL, NULL, 0},
    {"VOICE", NULL, NULL, 0},
    {"WAVE", NULL, NULL, 0},
    {"WMF", NULL, NULL, 0},
    {"WORK", NULL, NULL, 0},
    {"X400", NULL, NULL, 0},
    {"X509", NULL, NULL, 0},
    {"XRULE", NULL, NULL, 0},
    {"X-PALM-CUSTOM", NULL, NULL, 0},
    {NULL, NULL, NULL, 0},
};

/* The 159 rows and the closing NULL row fill the 160 places exactly, so adding a row means raising
   PROP_ROWS too. */
_Static_assert(sizeof prop_table / sizeof prop_table[0] <= PROP_ROWS, "row_entry is too small");

/* Points into one of the static field lists above, or is NULL when the last property named has no
   fields. */
static const char *const *field_cursor;

const char *const *field_cursor_get(void) {
    return field_cursor;
}

/* Lets a caller move the cursor along or put back one it saved, as vobject_add_group_prop() does
   once its group members are built. */
void field_cursor_set(const char *const *cursor) {
    field_cursor = cursor;
}

/* An index of the table by name, ignoring case: open addressing in a
 * power of two at least three times the 159 rows, so that a probe seldom
 * passes more than one other row.  It holds the first row of each name,
 * which is the row a scan of the table would find. */
#define PROP_SLOTS 512
static const prop_info *prop_index[PROP_SLOTS];
static int prop_index_ready;

/* Folds case so that names equal under name_equal() start at the same slot. The mask stands in for
   a remainder only while PROP_SLOTS is a power of two. */
static unsigned prop_hash(const char *name) {
    uint32_t h = 2166136261u; /* FNV-1a over the lower-case bytes */
    for (; *name; name++) h = (h ^ (uint32_t)ascii_lower((unsigned char)*name)) * 16777619u;
    return h & (PROP_SLOTS - 1);
}

static void prop_index_build(void) {
    for (const prop_info *row = prop_table; row->name; row++) {
        unsigned i = prop_hash(row->name);
        /* Stops at a free slot or at an earlier row of the same name. The second NOTE row thus
           meets the first and is left out. */
        while (prop_index[i] && !name_equal(prop_index[i]->name, row->name))
            i = (i + 1) & (PROP_SLOTS - 1);
        if (!prop_index[i]) prop_index[i] = row;
    }
    prop_index_ready = 1;
}

/* Returns the row for name in any case, or NULL when it is NULL or unknown. The row is static and
   is never freed. */
const prop_info *prop_lookup(const char *name) {
    if (!name) return NULL;
    if (!prop_index_ready) prop_index_build();
    /* Rows are never removed from the index, so an empty slot proves the name absent. The mask
       wraps slot 511 to 0, and the loop ends because the rows leave most slots empty. */
    for (unsigned i = prop_hash(name); prop_index[i]; i = (i + 1) & (PROP_SLOTS - 1))
        if (name_equal(prop_index[i]->name, name)) return prop_index[i];
    return NULL;
}

/* Interns nothing: "qp" gives "QUOTED-PRINTABLE" and "tel" gives "TEL". An unknown name comes back
   as the caller's own pointer and lives only as long as that does. */
const char *prop_spelling(const char *name) {
    const prop_info *row = prop_lookup(name);
    if (!row) return name;
    return row->alias ? row->alias : row->name;
}

/* name_intern() of a row's canonical spelling, through row_entry. */
static const char *intern_row(const prop_info *row) {
    /* Valid only for a row inside prop_table, which is what prop_lookup() returns. */
    size_t i = (size_t)(row - prop_table);
    struct name_entry *e = row_entry[i];
    if (e) {
        /* The shortcut must count a use just as intern_entry() does, or a later release would free
           the name while others still hold it. */
        e->uses++;
        return e->string;
    }
    e = intern_entry(row->alias ? row->alias : row->name);
    if (!e) return NULL;
    row_entry[i] = e;
    return e->string;
}

/* Returns an interned name carrying one use, which vobject_new_interned() takes over. An unknown
   name keeps its own spelling; NULL comes back for a NULL name or when memory runs out. */
const char *prop_canonical_name(const char *name) {
    const prop_info *row = name ? prop_lookup(name) : NULL;
    return row ? intern_row(row) : name_intern(name);
}

const char *prop_canonical_name_fields(const char *name) {
    const prop_info *row = prop_lookup(name);
    /* Set on every call, so a list from an earlier property does not linger: ADR puts the cursor
       at "BOX", while TEL or an unknown name makes it NULL. */
    field_cursor = row ? row->fields : NULL;
    return row ? intern_row(row) : name_intern(name);
}
