/*
 * parser.y - the vCard/vCalendar grammar, the actions that build the tree,
 * and the parse entry points.
 *
 * Actions that must run in the middle of a rule are empty rules of their
 * own.  Each of them stands in a state with a single reduction, so the
 * parser runs it before it reads the next token: the lexer's mode is right
 * for the first value after a colon and for the name after a line end.
 */
%{
#include <stdlib.h>
#include <string.h>

#include "calcard_private.h"

/* Room for 200 entries at first, doubled when full, at most 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
%}

%define api.prefix {lalr_}

%union {
    char *str;
    vobject *obj;
}

%code {
static int lalr_lex(void);
static void lalr_error(const char *message);

static void append_object(vobject *obj);
static int push_object(const char *name);
static vobject *pop_object(void);
static int open_block(int mode, const char *name);
static void close_block(void);
static void enter_property(char *name);
static void enter_param(char *name, char *value);
static void enter_value(char *value);
}

/* Numbered here rather than by bison, so that the lexer's codes stay the
 * same whatever the grammar becomes (257 is the first code after the
 * single characters; 0 is the end of the input).  DOT, SPACE, HTAB and
 * NEWLINE keep their numbers but are never returned. */
%token EQ 257 COLON 258 DOT 259 SEMICOLON 260 SPACE 261 HTAB 262
%token LINESEP 263 NEWLINE 264
%token BEGIN_VCARD 265 END_VCARD 266 BEGIN_VCAL 267 END_VCAL 268
%token BEGIN_VEVENT 269 END_VEVENT 270 BEGIN_VTODO 271 END_VTODO 272
%token <str> ID 273 STRING 274

%type <str> value
%type <obj> vobject vcard vcal

/* Strings and finished objects that error recovery or an aborted parse
 * throws away. */
%destructor { lex_release($$); } <str>
%destructor { vobject_free($$); } <obj>

%start mime

%%

/* Every list is left-recursive: the parser's stacks then hold one list and
 * its newest member, so their limit bounds only the nesting of blocks and
 * never the number of objects, properties, parameters or values. */

mime: vobjects
    ;

vobjects: vobject { append_object($1); }
        | vobjects vobject { append_object($2); }
        ;

vobject: vcard
       | vcal
       ;

vcard: BEGIN_VCARD open_vcard items END_VCARD
           { lex_pop_mode(0); $$ = pop_object(); }
     | BEGIN_VCARD open_vcard END_VCARD
           { lex_pop_mode(0); $$ = pop_object(); }
     ;

open_vcard: %empty { if (open_block(MODE_VCARD, "VCARD") < 0) YYERROR; }
          ;

items: item
     | items item
     ;

/* The line end, and an error anywhere in a property, take the lexer back
 * to the block's mode, dropping the value mode and every encoding mode the
 * property pushed, so the next line is read as names again. */
item: prop COLON open_values values LINESEP { lex_pop_value_modes(); }
    | error { lex_pop_value_modes(); }
    ;

open_values: %empty { lex_push_mode(MODE_VALUES); }
           ;

prop: ID enter_prop attr_params
    | ID { enter_property($1); }
    ;

enter_prop: %empty { enter_property($<str>0); $<str>0 = NULL; }
          ;

attr_params: attr_param
           | attr_params attr_param
           ;

attr_param: SEMICOLON attr
          ;

attr: ID { enter_param($1, NULL); }
    | ID EQ ID { enter_param($1, $3); }
    ;

values: value { enter_value($1); }
      | values SEMICOLON value { enter_value($3); }
      ;

value: STRING { $$ = $1; }
     | %empty { $$ = NULL; }
     ;

vcal: BEGIN_VCAL open_vcal calitems END_VCAL { $$ = pop_object(); }
    | BEGIN_VCAL open_vcal END_VCAL { $$ = pop_object(); }
    ;

open_vcal: %empty { if (push_object("VCALENDAR") < 0) YYERROR; }
         ;

/* A calendar holds properties, events and to-dos in any order (spelled
 * out, not through a rule for one of them: a reduction fewer for every
 * property). */
calitems: eventitem
        | todoitem
        | item
        | calitems eventitem
        | calitems todoitem
        | calitems item
        ;

eventitem: BEGIN_VEVENT open_vevent items END_VEVENT { close_block(); }
         | BEGIN_VEVENT open_vevent END_VEVENT { close_block(); }
         ;

open_vevent: %empty { if (open_block(MODE_VEVENT, "VEVENT") < 0) YYERROR; }
           ;

todoitem: BEGIN_VTODO open_vtodo items END_VTODO { close_block(); }
        | BEGIN_VTODO open_vtodo END_VTODO { close_block(); }
        ;

open_vtodo: %empty { if (open_block(MODE_VTODO, "VTODO") < 0) YYERROR; }
          ;

%%

/* Parser state; one parse at a time in a process. */
#define OBJECT_DEPTH 10
static vobject *object_stack[OBJECT_DEPTH];
static int object_top = -1;
static vobject *current_object;
static vobject *current_property;
static vobject *object_list;
/* The list's last object: appending never walks the list. */
static vobject *object_tail;
static vobject_error_handler error_handler;

/* The property whose wide value grows by appended values, with its length
 * and room in units, so joining stays linear in the line's length. */
static vobject *join_property;
static size_t join_length, join_room;

vobject *parse_current_property(void)
{
    return current_property;
}

void vobject_set_error_handler(vobject_error_handler handler)
{
    error_handler = handler;
}

void report_error(const char *message)
{
    if (!error_handler)
        return;
    char text[256];
    snprintf(text, sizeof text, "%s at line %d", message, lex_line);
    error_handler(text);
}

void report_message(const char *message)
{
    if (error_handler)
        error_handler(message);
}

static int lalr_lex(void)
{
    int token = lex_next_token();
    lalr_lval.str = lex_token_value();
    return token;
}

static void lalr_error(const char *message)
{
    /* The generator's texts for a full stack and for a syntax error. */
    if (strcmp(message, "memory exhausted") == 0)
        report_error("parser stack overflow");
    else
        report_error("parse error");
}

static void append_object(vobject *obj)
{
    if (obj) {
        obj->next = NULL;
        if (object_tail)
            object_tail->next = obj;
        else
            object_list = obj;
        object_tail = obj;
    }
    current_object = NULL;
}

static int push_object(const char *name)
{
    if (object_top == OBJECT_DEPTH - 1)
        return -1;
    vobject *obj = current_object ? vobject_add_prop(current_object, name)
                                  : vobject_new(name);
    if (!obj)
        return -1;
    object_stack[++object_top] = current_object;
    current_object = obj;
    return 0;
}

static vobject *pop_object(void)
{
    if (object_top < 0) {
        report_error("pop on empty Object Stack\n");
        return NULL;
    }
    vobject *obj = current_object;
    current_object = object_stack[object_top--];
    return obj;
}

static int open_block(int mode, const char *name)
{
    lex_push_mode(mode);
    if (push_object(name) < 0) {
        lex_pop_mode(0);
        return -1;
    }
    return 0;
}

static void close_block(void)
{
    lex_pop_mode(0);
    pop_object();
}

static void enter_property(char *name)
{
    field_cursor_set(NULL);
    current_property = vobject_add_group_prop(current_object, name);
    join_property = NULL;
    lex_release(name);
}

static int is_encoding(const char *spelled, const char *encoding)
{
    return spelled && name_equal(spelled, encoding);
}

static void enter_param(char *name, char *value)
{
    vobject *param = current_property && name
        ? vobject_add_prop_interned(current_property, prop_canonical_name(name))
        : NULL;
    /* A parameter's interned name is its spelling (spares a lookup); it
     * lives as long as the parameter. */
    const char *spelled_name = vobject_name(param);
    if (!spelled_name && name)
        spelled_name = prop_spelling(name);
    const char *spelled_value = value ? prop_spelling(value) : NULL;
    if (param && spelled_value) {
        char *copy = strdup(spelled_value);
        if (copy)
            vobject_set_text_take(param, copy);
    }
    int mode = -1;
    if (is_encoding(spelled_name, "BASE64") ||
        is_encoding(spelled_value, "BASE64"))
        mode = MODE_BASE64;
    else if (is_encoding(spelled_name, "QUOTED-PRINTABLE") ||
             is_encoding(spelled_value, "QUOTED-PRINTABLE"))
        mode = MODE_QUOTED_PRINTABLE;
    /* One entry per encoding and property is enough to choose the decoder;
     * repeating it could only fill the mode stack. */
    if (mode >= 0 && lex_top_mode() != mode && !lex_within_mode(mode))
        lex_push_mode(mode);
    lex_release(name);
    lex_release(value);
}

static uint32_t wide_unit(unsigned char c)
{
    return c == '\n' ? WIDE_LF : c == '\r' ? WIDE_CR : c;
}

/* Appends ';' and value to the current property's wide value, or makes
 * value its first one. */
static void join_value(const char *value)
{
    vobject *p = current_property;
    if (p->kind != VALUE_NONE && p->kind != VALUE_WIDE)
        return;
    size_t n = strlen(value);
    if (p->kind == VALUE_NONE) {
        uint32_t *wide = text_to_wide(value, NULL);
        if (!wide)
            return;
        vobject_set_wide_take(p, wide);
        join_property = p;
        join_length = n;
        join_room = n + 1;
        return;
    }
    if (join_property != p) {
        join_property = p;
        join_length = wide_length(p->value.wide);
        join_room = join_length + 1;
    }
    size_t need = join_length + n + 2;
    if (need > join_room) {
        size_t room = join_room * 2 > need ? join_room * 2 : need;
        uint32_t *grown = realloc(p->value.wide, room * sizeof *grown);
        if (!grown)
            return;
        p->value.wide = grown;
        join_room = room;
    }
    uint32_t *w = p->value.wide;
    w[join_length++] = ';';
    for (size_t i = 0; i < n; i++)
        w[join_length++] = wide_unit((unsigned char)value[i]);
    w[join_length] = 0;
}

static void enter_value(char *value)
{
    const char *const *cursor = field_cursor_get();
    if (cursor && *cursor) {
        if (value)
            vobject_add_prop_text(current_property, *cursor, value);
        field_cursor_set(cursor + 1);
    } else if (value && current_property) {
        join_value(value);
    }
    lex_release(value);
}

/* The outermost block still open when a parse fails; the blocks inside it
 * are its members. */
static vobject *open_root(void)
{
    for (int i = 0; i <= object_top; i++)
        if (object_stack[i])
            return object_stack[i];
    return current_object;
}

static vobject *parse_objects(void)
{
    object_top = -1;
    lex_line = 1;
    object_list = NULL;
    object_tail = NULL;
    current_object = NULL;
    current_property = NULL;
    join_property = NULL;
    field_cursor_set(NULL);
    int result = lalr_parse();
    int truncated = lex_truncated;
    lex_free();
    vobject *list = object_list;
    if (result != 0) {
        vobject_free(open_root());
        /* An input cut off inside its last object keeps the objects
         * before it; any other failure loses the whole text. */
        if (result != 1 || !truncated) {
            vobject_list_free(list);
            list = NULL;
        }
    }
    object_top = -1;
    object_list = NULL;
    object_tail = NULL;
    current_object = NULL;
    current_property = NULL;
    join_property = NULL;
    field_cursor_set(NULL);
    return list;
}

vobject *vobject_parse_buffer(const char *block, size_t length)
{
    lex_init(block ? block : "", block ? length : 0, NULL);
    return parse_objects();
}

vobject *vobject_parse_stream(FILE *stream)
{
    if (!stream)
        return NULL;
    long start = ftell(stream);
    lex_init(NULL, 0, stream);
    vobject *list = parse_objects();
    if (!list && start >= 0)
        fseek(stream, start, SEEK_SET);
    return list;
}

vobject *vobject_parse_file(const char *path)
{
    FILE *f = path ? fopen(path, "r") : NULL;
    if (!f) {
        char text[256];
        snprintf(text, sizeof text, "can't open file '%s' for reading\n",
                 path ? path : "");
        report_message(text);
        return NULL;
    }
    vobject *list = vobject_parse_stream(f);
    fclose(f);
    return list;
}
