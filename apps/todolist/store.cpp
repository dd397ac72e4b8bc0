// store.cpp - the item store.
#include "store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <libintl.h>
#include <strings.h>

#include "alert.h"
#include "settings.h"

static ListenerRegistry change_listeners;

// The start of tomorrow in local time: items due before it are due now.
static time_t start_of_tomorrow() {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    tm.tm_mday += 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Sorting moves small keys, not the items: an item holds three strings,
// and moving it was a third of a long list's time.
struct SortKey {
    int64_t first;       // priority, due or completion time; 0 for "summary"
    uint64_t fold[2];    // the summary's first 16 bytes as strcasecmp sees them
    const char *summary; // the item's, alive while items is not changed
    int32_t key;
    uint32_t index; // into items
};

// The first 16 bytes of s through tolower (the table strcasecmp uses), NUL
// padded, as two big-endian numbers: comparing them orders two summaries
// as strcasecmp does whenever they differ within those bytes, without a
// call. Most comparisons of a long list end there.
static void fold_prefix(const char *s, uint64_t fold[2]) {
    fold[0] = fold[1] = 0;
    for (int i = 0; i < 16 && s[i]; i++)
        fold[i / 8] |= (uint64_t)(unsigned char)tolower((unsigned char)s[i]) << (56 - 8 * (i % 8));
}

// The sort key of item number index of a listing; summary stays alive
// while the keys are sorted. sort is a TodoSort.
static SortKey sort_key(int sort, int32_t key, int32_t priority, time_t due, time_t completed,
                        const char *summary, uint32_t index) {
    int64_t first = sort == SORT_PRIORITY    ? priority
                    : sort == SORT_DUE       ? due
                    : sort == SORT_COMPLETED ? completed
                                             : 0;
    SortKey k = {first, {0, 0}, summary, key, index};
    if (sort != SORT_INPUT) fold_prefix(summary, k.fold);
    return k;
}

// Orders keys as the "sort" order sort (a TodoSort) says.
static void sort_keys(std::vector<SortKey> &keys, int sort) {
    if (sort == SORT_INPUT) {
        std::sort(keys.begin(), keys.end(),
                  [](const SortKey &a, const SortKey &b) { return a.key < b.key; });
        return;
    }
    // Every order ends with the unique key, so any sort gives one result.
    std::sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.fold[0] != b.fold[0]) return a.fold[0] < b.fold[0];
        if (a.fold[1] != b.fold[1]) return a.fold[1] < b.fold[1];
        int c = strcasecmp(a.summary, b.summary);
        if (c) return c < 0;
        return a.key < b.key;
    });
}

// The walk every listing shares: the settings loaded (the defaults when
// ~/.to-do cannot be loaded), then each live item of filter that passes
// the display filters decoded into one item, which keep gets (and may
// take from). *records gets the number of records the file's header
// counts before the first item is kept (0 without a file, -1 unknown).
static void walk_listed(int filter, SettingsMap &settings, long *records,
                        const std::function<void(TodoItem &item)> &keep) {
    *records = 0;
    // The settings come first: a list without data file still shows the
    // columns ~/.to-do asks for.
    todo_settings_load(settings);
    DB *db = open_store_for_reading();
    if (!db) {
        // No file yet is an empty list; a file that is there but cannot be
        // read must not look like one.
        if (errno != ENOENT) todo_alert("dbopen error!: %s\n", store_error_text(errno));
        return;
    }
    bool show_completed = todo_setting_on(settings, "show_completed");
    bool show_only_due = todo_setting_on(settings, "show_only_due");
    time_t limit = start_of_tomorrow();
    *records = store_record_count(db);
    TodoItem item;
    walk_store(db, [&](const DBT &k, const DBT &v) {
        int32_t key;
        if (!is_item_key(k, &key)) return;
        // The flags and category bytes decide before the text is read.
        if (v.size >= 2) {
            const unsigned char *p = static_cast<const unsigned char *>(v.data);
            if (p[0] & RECORD_DELETED) return;
            if (filter != ALL_CATEGORIES && p[1] != filter) return;
        } else if (filter != ALL_CATEGORIES && filter != 0) {
            return;
        }
        decode_item_value_into(key, v.data, v.size, nullptr, &item);
        if (!show_completed && item.completed != 0) return;
        if (show_only_due && item.due >= limit) return;
        keep(item);
    });
    close_store(db);
}

std::vector<TodoItem> list_items(int filter, SettingsMap &settings) {
    std::vector<TodoItem> items;
    long records;
    walk_listed(filter, settings, &records, [&](TodoItem &item) {
        if (items.empty() && records > 0) items.reserve(records);
        items.push_back(std::move(item));
    });
    int sort = todo_sort_of(settings_get(settings, "sort"));
    if (sort < 0) return items; // the hash walk's order
    // Sorting moves small keys, not the items: an item holds three strings,
    // and moving it was a third of a long list's time.
    std::vector<SortKey> keys(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        const TodoItem &it = items[i];
        keys[i] = sort_key(sort, it.key, it.priority, it.due, it.completed, it.summary.c_str(),
                           static_cast<uint32_t>(i));
    }
    sort_keys(keys, sort);
    std::vector<TodoItem> sorted;
    sorted.reserve(items.size());
    for (const SortKey &k : keys) sorted.push_back(std::move(items[k.index]));
    return sorted;
}

ListedSummaries list_summaries(int filter, SettingsMap &settings) {
    // One item decoded again and again, and the summaries in one text: a
    // listing of this kind allocates nothing per item.
    struct Kept {
        int32_t key, priority;
        time_t due, completed;
        uint32_t at; // of the summary in text
    };
    std::vector<Kept> kept;
    std::string text;
    long records;
    walk_listed(filter, settings, &records, [&](TodoItem &item) {
        if (kept.empty() && records > 0) kept.reserve(records);
        kept.push_back({item.key, item.priority, item.due, item.completed,
                        static_cast<uint32_t>(text.size())});
        text += item.summary;
        text += '\0';
    });
    int sort = todo_sort_of(settings_get(settings, "sort"));
    std::vector<SortKey> keys(kept.size());
    for (size_t i = 0; i < kept.size(); i++) {
        const Kept &k = kept[i];
        keys[i] = sort_key(sort, k.key, k.priority, k.due, k.completed, text.c_str() + k.at,
                           static_cast<uint32_t>(i));
    }
    if (sort >= 0) sort_keys(keys, sort);
    ListedSummaries out;
    out.keys.reserve(keys.size());
    out.summary_at.reserve(keys.size());
    for (const SortKey &k : keys) {
        out.keys.push_back(k.key);
        out.summary_at.push_back(kept[k.index].at);
    }
    out.text.swap(text);
    return out;
}

TodoItem read_item(int32_t key) {
    TodoItem item;
    item.key = key;
    if (key == 0) return item;
    DB *db = open_store_for_reading();
    if (!db) {
        todo_alert("dbopen error!: %s\n", store_error_text(errno));
        return item;
    }
    std::string value;
    int r = get_record(db, key, &value);
    if (r != 0) {
        // A missing record is no failure of a call: errno says nothing then.
        todo_alert("get: %s\n", r > 0 ? dgettext("tarsel", "No such item") : strerror(errno));
        close_store(db);
        return item;
    }
    close_store(db);
    return decode_item_value(key, value.data(), value.size(), nullptr);
}

int close_store_after_write(DB *db) {
    if (commit_store(db) == 0) return 0;
    todo_alert("close: %s\n", strerror(errno));
    return -1;
}

// Puts value under key; a failure is shown. Returns 0 or -1.
static int put_or_alert(DB *db, int32_t key, const std::string &value) {
    if (put_record(db, key, value) == 0) return 0;
    todo_alert("put: %s\n", strerror(errno));
    return -1;
}

// True when value fits a record of db, or replaces the record of key and
// measure finds no more in it than in that record; else false after the
// alert "put: %s\n" with what.
static bool fits_or_alert(DB *db, int32_t key, const std::string &value,
                          size_t (*measure)(const std::string &), const char *what) {
    if (4 + value.size() <= store_record_limit(db)) return true;
    // A record above the limit (an older file's) walked when it was read, so
    // writing it again is no new risk as long as it cannot keep growing.
    std::string old;
    if (key != 0 && get_record(db, key, &old) == 0 && measure(value) <= measure(old)) return true;
    todo_alert("put: %s\n", what);
    return false;
}

static size_t value_bytes(const std::string &value) {
    return value.size();
}

bool record_fits_or_alert(DB *db, int32_t key, const std::string &value, const char *what) {
    return fits_or_alert(db, key, value, value_bytes, what);
}

// Only an item's texts are measured: its priority and dates may change
// (marking it complete lengthens its date field by up to 7 bytes), and
// they are never longer than 8 digits each, so no rewrite takes it more
// than those digits past what its texts hold.
static bool item_fits_or_alert(DB *db, int32_t key, const std::string &value) {
    return fits_or_alert(db, key, value, item_text_bytes, dgettext("tarsel", "Item too large"));
}

int save_item(int32_t key, const TodoItem &item, int32_t *stored_key) {
    DB *db = open_store_for_writing();
    if (!db) return 1;
    std::string value = encode_item_value(item, RECORD_MODIFIED);
    if (!item_fits_or_alert(db, key, value)) {
        close_store(db);
        return 1;
    }
    if (key == 0) key = new_item_key(db);
    int rc = put_or_alert(db, key, value);
    if (close_store_after_write(db) < 0) rc = -1;
    if (rc == 0 && stored_key) *stored_key = key;
    notify_change_listeners();
    return rc == 0 ? 0 : 1;
}

int save_new_items(const std::vector<TodoItem> &items) {
    // All or nothing: the items go into a copy of the file.
    DB *db = open_store_copy_for_writing();
    if (!db) return -1;
    // Keys as save_item gives them one after another: from the current
    // time up, past keys in use. Counting on from the last key given out
    // keeps a long batch from probing every key it gave out before.
    int32_t next = new_item_key(db);
    int stored = 0;
    bool failed = false;
    for (const TodoItem &item : items) {
        std::string value = encode_item_value(item, RECORD_MODIFIED);
        if (!item_fits_or_alert(db, 0, value)) continue;
        int32_t key = new_item_key_at(db, next);
        if (put_or_alert(db, key, value) < 0) {
            failed = true; // a disk that refused one refuses the rest
            break;
        }
        stored++;
        next = static_cast<int32_t>(static_cast<uint32_t>(key) + 1);
    }
    if (failed || stored == 0)
        close_store(db);
    else if (close_store_after_write(db) < 0)
        failed = true;
    notify_change_listeners();
    return failed ? -1 : stored;
}

int delete_item(int32_t key) {
    if (key == 0) return 0;
    DB *db = open_store_for_writing();
    if (!db) return 1;
    std::string value;
    if (get_record(db, key, &value) != 0) {
        close_store(db);
        return 0;
    }
    RecordValue r = split_record_value(value.data(), value.size());
    // Keep the value's bytes as they are (a value without NUL stays so); only
    // a value too short for its flags is written out in full.
    if (value.size() < 2) value = join_record_value(0, 0, "");
    value[0] = static_cast<char>((r.flags & RECORD_THIRD) | RECORD_MODIFIED | RECORD_DELETED);
    int rc = put_or_alert(db, key, value);
    if (close_store_after_write(db) < 0) rc = -1;
    notify_change_listeners();
    return rc == 0 ? 0 : 1;
}

int purge_completed(int filter) {
    DB *db = open_store_copy_for_writing();
    if (!db) return 1;
    // Collect first: the hash walk must not see the file change under it.
    std::vector<int32_t> keys;
    int walked = walk_store(db, [&](const DBT &k, const DBT &v) {
        int32_t key;
        if (!is_item_key(k, &key)) return;
        RecordValue rv = split_record_value(v.data, v.size);
        if (rv.flags & RECORD_DELETED) return;
        if (filter != ALL_CATEGORIES && rv.category != filter) return;
        keys.push_back(key);
    });
    // A damaged file is left as it is: writing into it could lose more.
    if (walked < 0) {
        close_store(db);
        return 1;
    }
    int rc = 0;
    for (int32_t key : keys) {
        std::string value;
        if (get_record(db, key, &value) != 0) continue;
        TodoItem item = decode_item_value(key, value.data(), value.size(), nullptr);
        if (item.completed == 0) continue;
        uint8_t flags = static_cast<uint8_t>(value[0]);
        value[0] = static_cast<char>((flags & (RECORD_MODIFIED | RECORD_THIRD)) | RECORD_DELETED);
        if (put_or_alert(db, key, value) < 0) {
            rc = -1;
            break;
        }
    }
    // A purge that could not finish purges nothing.
    if (rc < 0)
        close_store(db);
    else if (close_store_after_write(db) < 0)
        rc = -1;
    notify_change_listeners();
    return rc == 0 ? 0 : 1;
}

void add_change_listener(ListenerFunction function, Fl_Widget *widget, void *data) {
    listeners_add(change_listeners, function, widget, data);
}

void remove_change_listener(ListenerFunction function, Fl_Widget *widget, void *data) {
    listeners_remove(change_listeners, function, widget, data);
}

void notify_change_listeners() {
    listeners_notify(change_listeners);
}
