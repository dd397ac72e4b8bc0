// vtodo.cpp - to-do items as vCalendar 1.0 VTODO objects, out and in.
#include "vtodo.h"

#include <calcard.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <orglib/msg.h>

#include "store.h"

namespace {

// "%Y%m%d" and "%Y%m%dT%H%M%SZ" stay far below this.
const size_t STAMP_MAX = 32;

std::string format_time(const char *fmt, time_t t, bool utc) {
    struct tm tm;
    if (!(utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm))) return "";
    char buf[STAMP_MAX];
    size_t n = strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

// The text of a property's wide value: line separators become LF as
// wide_to_text makes them, and so does a CR LF pair; 0x1F and NUL bytes (a unit whose low byte is 0)
// are dropped, since the record format uses them as separators and ends.
// false when the value is not text (none, raw base64 bytes, a number).
bool property_text(vobject *prop, std::string *out) {
    const uint32_t *wide = vobject_wide(prop);
    if (!wide) return false;
    size_t n = wide_length(wide);
    char *text = wide_to_text(wide);
    if (!text) return false;
    out->clear();
    for (size_t i = 0; i < n; i++) {
        // Other devices end a line with CR LF; ours is LF alone.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
        if (text[i] != '\0' && text[i] != 0x1F) *out += text[i];
    }
    free(text);
    return true;
}

// iCalendar 2.0 (what desktop calendars write) escapes ',', ';' and line
// ends with a backslash; vCalendar 1.0 text keeps them literally, so this
// applies only to calendars of VERSION 2.0. The library has already made
// "\\" one backslash.
std::string ical_unescape(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char d = text[i + 1];
            if (d == ',' || d == ';') {
                out += d;
                i++;
                continue;
            }
            if (d == 'n' || d == 'N') {
                out += '\n';
                i++;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void report_unhandled(vobject *prop) {
    fputs("Unhandled field: ", stdout);
    vobject_print(stdout, prop);
}

// "%4u%2u%2u": the local midnight of that day (out-of-range months and
// days roll over, as mktime does). A text that does not start with the
// three numbers leaves due as it was.
void read_due(const std::string &text, time_t *due) {
    unsigned year, month, day;
    if (sscanf(text.c_str(), "%4u%2u%2u", &year, &month, &day) != 3) return;
    struct tm tm = {};
    tm.tm_year = (int)year - 1900;
    tm.tm_mon = (int)month - 1;
    tm.tm_mday = (int)day;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    if (t == (time_t)-1) return;
    *due = t;
}

int32_t read_number(const std::string &text) {
    errno = 0;
    long v = strtol(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

void apply_vtodo_property(vobject *prop, TodoItem *item, bool ical) {
    const char *name = vobject_name(prop);
    if (!name) return;
    enum { STATUS, PRIORITY, DESCRIPTION, ATTACH, DUE, OTHER } which = OTHER;
    if (strcmp(name, "CATEGORIES") == 0) return;
    if (strcmp(name, "STATUS") == 0)
        which = STATUS;
    else if (strcmp(name, "PRIORITY") == 0)
        which = PRIORITY;
    else if (strcmp(name, "DESCRIPTION") == 0)
        which = DESCRIPTION;
    else if (strcmp(name, "ATTACH") == 0)
        which = ATTACH;
    else if (strcmp(name, "DUE") == 0)
        which = DUE;
    std::string text;
    // A handled property whose value is not text (a BASE64 block, no
    // value at all) is reported like an unknown one and changes nothing.
    if (which == OTHER || !property_text(prop, &text)) {
        report_unhandled(prop);
        return;
    }
    if (ical) text = ical_unescape(text);
    switch (which) {
    case STATUS:
        if (text == "COMPLETED") item->completed = item->due;
        break;
    case PRIORITY: item->priority = read_number(text); break;
    case DESCRIPTION: item->summary = text; break;
    case ATTACH: item->note = text; break;
    case DUE: read_due(text, &item->due); break;
    case OTHER: break;
    }
}

} // namespace

void write_vtodo(int32_t key, FILE *stream) {
    TodoItem item = read_item(key);
    vobject *cal = vobject_new("VCALENDAR");
    if (!cal) return;
    vobject_add_prop_text(cal, "VERSION", "1.0");
    vobject *todo = vobject_add_prop(cal, "VTODO");
    if (todo) {
        vobject_add_prop_text(todo, "DUE", format_time("%Y%m%d", item.due, false).c_str());
        if (item.completed != 0) {
            vobject_add_prop_text(todo, "STATUS", "COMPLETED");
            // ISO 8601 basic form: without the 'T' calendar readers
            // refuse the whole object
            vobject_add_prop_text(todo, "COMPLETED",
                                  format_time("%Y%m%dT%H%M%SZ", item.completed, true).c_str());
        } else {
            vobject_add_prop_text(todo, "STATUS", "NEEDS-ACTION");
        }
        if (!item.note.empty()) {
            vobject *p = vobject_add_prop_text(todo, "ATTACH", item.note.c_str());
            if (p) vobject_add_prop(p, "QUOTED-PRINTABLE");
        }
        if (!item.summary.empty()) {
            vobject *p = vobject_add_prop_text(todo, "DESCRIPTION", item.summary.c_str());
            if (p) vobject_add_prop(p, "QUOTED-PRINTABLE");
        }
        char num[16]; // a 32-bit number in decimal with its sign
        snprintf(num, sizeof num, "%.1d", (int)item.priority);
        vobject_add_prop_text(todo, "PRIORITY", num);
        snprintf(num, sizeof num, "%.1ld", (long)key);
        vobject_add_prop_text(todo, "UID", num);
    }
    vobject_write(stream, cal);
    vobject_free(cal);
    vobject_clear_names();
}

namespace {

// The library's messages of the parse under way go to standard error; the
// first "parse error at line N" marks where the damage begins.
long damage_line;

void parse_message(const char *message) {
    long line;
    if (damage_line == 0 && sscanf(message, "parse error at line %ld", &line) == 1)
        damage_line = line;
    msg_error("%s", message);
}

// The objects of text; when the text fails to parse, those complete before
// the damage: the text up to the damaged line read as a text cut short
// there, which keeps the objects before it. *damaged tells whether the
// text failed to parse to its end.
vobject *parse_calendar(const std::string &text, bool *damaged) {
    damage_line = 0;
    vobject_set_error_handler(parse_message);
    vobject *list = vobject_parse_buffer(text.data(), text.size());
    vobject_set_error_handler(nullptr); // the damage is reported once
    // The library may also give what it read before a damage it reported.
    *damaged = !list || damage_line != 0;
    if (!list && damage_line > 1) {
        size_t end = 0;
        for (long line = 1; line < damage_line && end != std::string::npos; line++) {
            end = text.find('\n', end);
            if (end != std::string::npos) end++;
        }
        if (end != std::string::npos) list = vobject_parse_buffer(text.data(), end);
    }
    return list;
}

// The bytes of the file at path. false after a message when it cannot be
// read: the library's own for a file that does not open.
bool read_whole(const char *path, std::string *text) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        vobject_set_error_handler(parse_message);
        vobject_parse_file(path);
        vobject_set_error_handler(nullptr);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    int err = ferror(f) ? errno : 0;
    fclose(f);
    if (err) msg_errno(err, "%s", path);
    return err == 0;
}

} // namespace

int import_vcalendar(const char *path) {
    std::string text;
    if (!read_whole(path, &text)) return 1;
    if (text.empty()) return 0;
    bool damaged;
    vobject *list = parse_calendar(text, &damaged);
    std::vector<TodoItem> items;
    for (vobject *obj = list; obj;) {
        std::string version;
        bool ical = property_text(vobject_find_prop(obj, "VERSION"), &version) && version == "2.0";
        vobject_iter it;
        vobject_iter_init(&it, obj);
        while (vobject_iter_more(&it)) {
            vobject *prop = vobject_iter_next(&it);
            const char *name = vobject_name(prop);
            if (!name || strcmp(name, "VTODO") != 0) continue;
            TodoItem item;
            vobject_iter pit;
            vobject_iter_init(&pit, prop);
            while (vobject_iter_more(&pit))
                apply_vtodo_property(vobject_iter_next(&pit), &item, ical);
            items.push_back(std::move(item));
        }
        vobject *next = vobject_list_next(obj);
        vobject_free(obj);
        obj = next;
    }
    fflush(stdout);
    vobject_clear_names();
    // Stored in one open of the file: a save per item would probe its key
    // past every item stored before it in the same second.
    int stored = items.empty() ? 0 : save_new_items(items);
    // A file not read whole fails, so that a script does not take it for
    // done, and says how much of it was stored.
    if (damaged) {
        msg_error("Items stored: %d", stored < 0 ? 0 : stored);
        return 1;
    }
    // Nothing stored of what the file held (every item refused, or the
    // data file not written) is a failure; the store has said why.
    if (!items.empty() && stored <= 0) return 1;
    return 0;
}
