/*
 * vobject.c - nodes, values, property rings, lists, iterators, wide text.
 */
#include <stdlib.h>
#include <string.h>

#include "calcard_private.h"

/* Nodes come from blocks of the library's own: a parse makes one node per
 * object, property and parameter, and a malloc() and free() for each was
 * a good part of its time.  Freed nodes are kept for the next ones; when
 * the last live node goes, the blocks go back to the C library.  Under
 * AddressSanitizer every node is a malloc() of its own, so that misuse of
 * a freed node is still caught. */
#if defined(__SANITIZE_ADDRESS__)
#define NODE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODE_BLOCKS 0
#endif
#endif
#ifndef NODE_BLOCKS
#define NODE_BLOCKS 1
#endif

#if NODE_BLOCKS
#define NODES_PER_BLOCK 1024
struct node_block {
    struct node_block *next;
    vobject nodes[NODES_PER_BLOCK];
};
static struct node_block *node_blocks;
static size_t block_used = NODES_PER_BLOCK; /* nodes taken from the newest block */
static vobject *free_nodes;                 /* chained through next */
static size_t live_nodes;

static vobject *node_alloc(void) {
    vobject *n;
    if (free_nodes) {
        n = free_nodes;
        free_nodes = n->next;
    } else {
        if (block_used == NODES_PER_BLOCK) {
            struct node_block *b = malloc(sizeof *b);
            if (!b) return NULL;
            b->next = node_blocks;
            node_blocks = b;
            block_used = 0;
        }
        n = &node_blocks->nodes[block_used++];
    }
    live_nodes++;
    memset(n, 0, sizeof *n);
    return n;
}

static void node_free(vobject *n) {
    n->next = free_nodes;
    free_nodes = n;
    if (--live_nodes) return;
    while (node_blocks) {
        struct node_block *next = node_blocks->next;
        free(node_blocks);
        node_blocks = next;
    }
    free_nodes = NULL;
    block_used = NODES_PER_BLOCK;
}
#else
static vobject *node_alloc(void) {
    return calloc(1, sizeof(vobject));
}

static void node_free(vobject *n) {
    free(n);
}
#endif

vobject *vobject_new_interned(const char *iname) {
    if (!iname) return NULL;
    vobject *obj = node_alloc();
    if (!obj) {
        name_release(iname);
        return NULL;
    }
    obj->name = iname;
    obj->kind = VALUE_NONE;
    return obj;
}

vobject *vobject_new(const char *name) {
    return vobject_new_interned(name_intern(name));
}

vobject *vobject_add_prop_node(vobject *obj, vobject *prop) {
    if (!obj || !prop) return NULL;
    if (!obj->props) {
        prop->next = prop;
    } else {
        prop->next = obj->props->next;
        obj->props->next = prop;
    }
    obj->props = prop;
    return prop;
}

vobject *vobject_add_prop(vobject *obj, const char *name) {
    if (!obj) return NULL;
    return vobject_add_prop_node(obj, vobject_new(name));
}

vobject *vobject_add_prop_interned(vobject *obj, const char *iname) {
    if (!obj) {
        name_release(iname);
        return NULL;
    }
    return vobject_add_prop_node(obj, vobject_new_interned(iname));
}

vobject *vobject_add_prop_text(vobject *obj, const char *name, const char *text) {
    vobject *prop = vobject_add_prop(obj, name);
    if (prop) {
        uint32_t *wide = text_to_wide(text, NULL);
        if (wide) vobject_set_wide_take(prop, wide);
    }
    return prop;
}

vobject *vobject_add_prop_raw_take(vobject *obj, const char *name, void *bytes,
                                   unsigned long size) {
    vobject *prop = vobject_add_prop(obj, name);
    if (!prop) {
        free(bytes);
        return NULL;
    }
    return vobject_set_raw_take(prop, bytes, size);
}

vobject *vobject_add_prop_raw(vobject *obj, const char *name, const void *bytes,
                              unsigned long size) {
    vobject *prop = vobject_add_prop(obj, name);
    if (!prop) return NULL;
    return vobject_set_raw(prop, bytes, size);
}

/* g1.g2...gk.NAME: NAME becomes the property, gk its Grouping member, gk-1
 * that member's Grouping member, down to g1.  Built from the last dot
 * backwards without recursion, since a name may hold any number of dots. */
vobject *vobject_add_group_prop(vobject *obj, const char *dotted) {
    if (!obj || !dotted) return NULL;
    const char *last_dot = strrchr(dotted, '.');
    if (!last_dot) return vobject_add_prop_interned(obj, prop_canonical_name_fields(dotted));
    vobject *prop = vobject_add_prop_interned(obj, prop_canonical_name_fields(last_dot + 1));
    if (!prop) return NULL;
    const char *const *cursor = field_cursor_get();
    char *part = malloc(last_dot - dotted + 1);
    if (!part) return prop;
    vobject *holder = prop;
    const char *end = last_dot;
    for (;;) {
        const char *start = end;
        while (start > dotted && start[-1] != '.') start--;
        memcpy(part, start, end - start);
        part[end - start] = '\0';
        vobject *group = vobject_add_prop(holder, "Grouping");
        if (!group) break;
        char *text = strdup(prop_spelling(part));
        if (text) vobject_set_text_take(group, text);
        holder = group;
        if (start == dotted) break;
        end = start - 1;
    }
    free(part);
    field_cursor_set(cursor);
    return prop;
}

void vobject_list_append(vobject **head, vobject *obj) {
    if (!head || !obj) return;
    obj->next = NULL;
    while (*head) head = &(*head)->next;
    *head = obj;
}

const char *vobject_name(const vobject *obj) {
    return obj ? obj->name : NULL;
}

int vobject_kind(const vobject *obj) {
    return obj ? obj->kind : VALUE_NONE;
}

vobject *vobject_list_next(const vobject *obj) {
    return obj ? obj->next : NULL;
}

void vobject_set_name(vobject *obj, const char *iname) {
    if (obj) obj->name = iname;
}

const char *vobject_text(const vobject *obj) {
    return obj && obj->kind == VALUE_TEXT ? obj->value.text : NULL;
}

const char *vobject_set_text(vobject *obj, const char *text) {
    if (!obj || !text) return NULL;
    char *copy = strdup(text);
    if (!copy) return NULL;
    return vobject_set_text_take(obj, copy);
}

const char *vobject_set_text_take(vobject *obj, char *text) {
    if (!obj) return NULL;
    obj->kind = VALUE_TEXT;
    obj->value.text = text;
    return text;
}

const uint32_t *vobject_wide(const vobject *obj) {
    return obj && obj->kind == VALUE_WIDE ? obj->value.wide : NULL;
}

const uint32_t *vobject_set_wide(vobject *obj, const uint32_t *wide) {
    if (!obj || !wide) return NULL;
    size_t bytes = (wide_length(wide) + 1) * sizeof *wide;
    uint32_t *copy = malloc(bytes);
    if (!copy) return NULL;
    memcpy(copy, wide, bytes);
    return vobject_set_wide_take(obj, copy);
}

const uint32_t *vobject_set_wide_take(vobject *obj, uint32_t *wide) {
    if (!obj) return NULL;
    obj->kind = VALUE_WIDE;
    obj->value.wide = wide;
    return wide;
}

uint32_t vobject_uint(const vobject *obj) {
    return obj && obj->kind == VALUE_UINT ? obj->value.uint : 0;
}

void vobject_set_uint(vobject *obj, uint32_t value) {
    if (obj) {
        obj->kind = VALUE_UINT;
        obj->value.uint = value;
    }
}

unsigned long vobject_ulong(const vobject *obj) {
    return obj && obj->kind == VALUE_ULONG ? obj->value.ulong : 0;
}

void vobject_set_ulong(vobject *obj, unsigned long value) {
    if (obj) {
        obj->kind = VALUE_ULONG;
        obj->value.ulong = value;
    }
}

const void *vobject_raw(const vobject *obj) {
    return obj && obj->kind == VALUE_RAW ? obj->value.raw : NULL;
}

void vobject_set_raw_pointer(vobject *obj, void *bytes) {
    if (obj) {
        obj->kind = VALUE_RAW;
        obj->value.raw = bytes;
    }
}

vobject *vobject_object(const vobject *obj) {
    return obj && obj->kind == VALUE_OBJECT ? obj->value.object : NULL;
}

void vobject_set_object(vobject *obj, vobject *nested) {
    if (obj) {
        obj->kind = VALUE_OBJECT;
        obj->value.object = nested;
    }
}

/* Frees the value a node owns and leaves it without one. */
static void drop_value(vobject *n) {
    switch (n->kind) {
    case VALUE_TEXT: free(n->value.text); break;
    case VALUE_WIDE: free(n->value.wide); break;
    case VALUE_RAW: free(n->value.raw); break;
    case VALUE_OBJECT: vobject_free(n->value.object); break;
    default: break;
    }
    n->kind = VALUE_NONE;
}

/* The writer takes the block's length from the first DATASIZE member, so a
 * second block must replace both the bytes and that member's count. */
vobject *vobject_set_raw_take(vobject *obj, void *bytes, unsigned long size) {
    if (!obj) {
        free(bytes);
        return NULL;
    }
    if (obj->kind == VALUE_RAW) drop_value(obj);
    vobject *datasize = vobject_find_prop(obj, "DATASIZE");
    if (!datasize) datasize = vobject_add_prop(obj, "DATASIZE");
    if (bytes && !datasize) {
        /* No count can be kept: a block without its length is useless. */
        free(bytes);
        bytes = NULL;
    }
    if (bytes) {
        obj->kind = VALUE_RAW;
        obj->value.raw = bytes;
    } else {
        obj->kind = VALUE_NONE;
        size = 0;
    }
    if (datasize) {
        /* A DATASIZE parameter read from a file may hold a text. */
        drop_value(datasize);
        vobject_set_ulong(datasize, size);
    }
    return obj;
}

vobject *vobject_set_raw(vobject *obj, const void *bytes, unsigned long size) {
    if (!obj) return NULL;
    if (bytes && size == 0) size = strlen(bytes);
    char *copy = bytes ? copy_bytes(bytes, size) : NULL;
    return vobject_set_raw_take(obj, copy, copy ? size : 0);
}

vobject *vobject_find_prop(const vobject *obj, const char *name) {
    if (!obj || !obj->props || !name) return NULL;
    vobject *m = obj->props;
    do {
        m = m->next;
        if (m->name && name_equal(m->name, name)) return m;
    } while (m != obj->props);
    return NULL;
}

void vobject_iter_init(vobject_iter *iter, const vobject *obj) {
    iter->start = obj ? obj->props : NULL;
    iter->current = NULL;
}

void vobject_iter_init_link(vobject_iter *iter, vobject *const *link) {
    iter->start = link ? *link : NULL;
    iter->current = NULL;
}

int vobject_iter_more(const vobject_iter *iter) {
    return iter->start && iter->current != iter->start;
}

vobject *vobject_iter_next(vobject_iter *iter) {
    if (!iter->start || iter->current == iter->start) return NULL;
    iter->current = iter->current ? iter->current->next : iter->start->next;
    return iter->current;
}

/* Nodes waiting to be freed are chained through their next links, so a
 * tree of any depth is freed in a loop without recursion. */
void vobject_free(vobject *obj) {
    if (!obj) return;
    obj->next = NULL;
    vobject *pending = obj;
    while (pending) {
        vobject *n = pending;
        pending = n->next;
        if (n->props) {
            vobject *first = n->props->next;
            n->props->next = pending; /* opens the ring at its last member */
            pending = first;
        }
        if (n->kind == VALUE_OBJECT) {
            /* queued with the rest instead of freed by drop_value's recursion */
            if (n->value.object) {
                n->value.object->next = pending;
                pending = n->value.object;
            }
        } else {
            drop_value(n);
        }
        name_release(n->name);
        node_free(n);
    }
}

void vobject_list_free(vobject *list) {
    while (list) {
        vobject *next = list->next;
        vobject_free(list);
        list = next;
    }
}

uint32_t *text_to_wide(const char *text, size_t *size_out) {
    if (!text) text = "";
    size_t n = strlen(text);
    uint32_t *wide = malloc((n + 1) * sizeof *wide);
    if (!wide) return NULL;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)text[i];
        wide[i] = c > '\r' ? c : c == '\n' ? WIDE_LF : c == '\r' ? WIDE_CR : c;
    }
    wide[n] = 0;
    if (size_out) *size_out = (n + 1) * sizeof *wide;
    return wide;
}

size_t wide_length(const uint32_t *wide) {
    size_t n = 0;
    if (wide)
        while (wide[n]) n++;
    return n;
}

char *wide_to_text(const uint32_t *wide) {
    size_t n = wide_length(wide);
    char *text = malloc(n + 1);
    if (!text) return NULL;
    for (size_t i = 0; i < n; i++) {
        uint32_t u = wide[i];
        text[i] = u == WIDE_LF ? '\n' : u == WIDE_CR ? '\r' : (char)(u & 0xff);
    }
    text[n] = '\0';
    return text;
}

char *copy_bytes(const void *bytes, size_t n) {
    if (!bytes) return NULL;
    if (n == 0) n = strlen(bytes);
    char *copy = malloc(n + 1);
    if (!copy) return NULL;
    memcpy(copy, bytes, n);
    copy[n] = '\0';
    return copy;
}
