// categories.cpp - the categories record and the category operations.
#include "categories.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libintl.h>
#include <set>
#include <strings.h>

#include "alert.h"
#include "record.h"
#include "store.h"

// Keeps the category list, stored as one text record, and the items that refer to it by id. Plain
// readers copy the record out, close the store and parse the text. set_category and
// delete_category open the store for writing, read the entries through that same handle, change
// them in memory and write the whole list back. They call the change listeners only after the
// close, so a listener that reads the store finds the finished state. Deleted entries stay in the
// list with a flag, which keeps their ids taken.
std::string read_categories_text() {
    DB *db = open_store_for_reading();
    if (!db) return std::string();
    std::string value;
    int r = get_record(db, CATEGORIES_KEY, &value);
    close_store(db);
    if (r != 0) return std::string();
    return split_record_value(value.data(), value.size()).text;
}

static int put_categories(DB *db, const std::string &text) {
    std::string value = join_record_value(RECORD_MODIFIED, 0, text);
    // A record longer than a page would stop every walk of the file.
    if (!record_fits_or_alert(db, CATEGORIES_KEY, value,
                              dgettext("tarsel", "Categories too large")))
        return -1;
    if (put_record(db, CATEGORIES_KEY, value) == 0) return 0;
    todo_alert("put: %s\n", strerror(errno));
    return -1;
}

int write_categories_text(const std::string &text) {
    DB *db = open_store_for_writing();
    if (!db) return -1;
    int rc = put_categories(db, text);
    if (close_store_after_write(db) < 0) rc = -1;
    return rc;
}

std::vector<CategoryEntry> list_categories() {
    std::vector<CategoryEntry> all = categories_parse(read_categories_text());
    // The sort is stable, so names that differ only in case keep their order in the record.
    std::stable_sort(all.begin(), all.end(), [](const CategoryEntry &a, const CategoryEntry &b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    std::vector<CategoryEntry> live;
    for (CategoryEntry &e : all)
        if (!e.deleted && !e.name.empty()) live.push_back(std::move(e));
    return live;
}

// Reads the entries through the handle that will write them back: reading
// them through another handle, or ignoring a read error, would write an
// empty list over every category. Returns 0 (no record is an empty list)
// or -1 after an alert.
static int read_entries(DB *db, std::vector<CategoryEntry> *list) {
    std::string value;
    int r = get_record(db, CATEGORIES_KEY, &value);
    if (r < 0) {
        todo_alert("get: %s\n", strerror(errno));
        return -1;
    }
    list->clear();
    // A positive result means there is no record yet, which leaves the list empty and is not an
    // error.
    if (r == 0) *list = categories_parse(split_record_value(value.data(), value.size()).text);
    return 0;
}

int set_category(int id, const std::string &name) {
    if (id == ALL_CATEGORIES && name.empty()) return 0;
    DB *db = open_store_for_writing();
    if (!db) return -1;
    std::vector<CategoryEntry> list;
    if (read_entries(db, &list) < 0) {
        close_store(db);
        return -1;
    }
    if (id == ALL_CATEGORIES) {
        std::set<int> used;
        // Deleted entries count as used too, so a new category can't take over an id that was
        // given out before.
        for (const CategoryEntry &e : list) used.insert(e.id);
        // Finds the smallest gap: with ids 1, 2 and 4 in the list the new entry gets 3. The search
        // stops at 254 because 0 is "Others" and 255 is ALL_CATEGORIES.
        int free_id = 1;
        while (free_id <= 254 && used.count(free_id)) free_id++;
        if (free_id > 254) {
            close_store(db);
            return 1;
        }
        CategoryEntry e;
        category_entry_init(e);
        e.name = name;
        e.id = static_cast<uint8_t>(free_id);
        list.push_back(e);
    } else {
        // A deleted entry can't be renamed; its id is treated like one that doesn't exist, and the
        // store is closed without a write.
        auto it = std::find_if(list.begin(), list.end(),
                               [id](const CategoryEntry &e) { return !e.deleted && e.id == id; });
        if (it == list.end()) {
            close_store(db);
            return -1;
        }
        it->name = name;
        it->modified = 1;
    }
    int rc = put_categories(db, categories_format(list));
    // The close runs even after a failed put, to release the handle, and a failing close turns a
    // success into -1.
    if (close_store_after_write(db) < 0) rc = -1;
    if (rc == 0) notify_change_listeners();
    return rc;
}

int delete_category(int id) {
    // The entry and the moved items are written all or none, in a copy.
    DB *db = open_store_copy_for_writing();
    if (!db) return -1;
    std::vector<CategoryEntry> list;
    if (read_entries(db, &list) < 0) {
        close_store(db);
        return -1;
    }
    for (CategoryEntry &e : list) {
        if (e.id == id) {
            e.deleted = 1;
            break;
        }
    }
    int rc = put_categories(db, categories_format(list));

    bool live[256] = {};
    live[0] = true;
    for (const CategoryEntry &e : list)
        if (!e.deleted) live[e.id] = true;
    // Collect first: the hash walk must not see the file change under it.
    std::vector<int32_t> keys;
    if (rc == 0) {
        rc = walk_store(db, [&](const DBT &k, const DBT &v) {
            int32_t key;
            if (!is_item_key(k, &key)) return;
            RecordValue rv = split_record_value(v.data, v.size);
            if (v.size >= 2 && !(rv.flags & RECORD_DELETED) && !live[rv.category])
                keys.push_back(key);
        });
        // A damaged file is left as it is: writing into it could lose more.
        if (rc < 0) keys.clear();
    }
    for (int32_t key : keys) {
        std::string value;
        if (get_record(db, key, &value) != 0) continue;
        uint8_t flags = static_cast<uint8_t>(value[0]);
        value[0] = static_cast<char>((flags & (RECORD_DELETED | RECORD_THIRD)) | RECORD_MODIFIED);
        value[1] = 0;
        if (put_record(db, key, value) < 0) {
            todo_alert("put: %s\n", strerror(errno));
            rc = -1;
            break;
        }
    }
    if (rc < 0)
        close_store(db);
    else if (close_store_after_write(db) < 0)
        rc = -1;
    notify_change_listeners();
    return rc;
}

std::string category_name(int id) {
    for (const CategoryEntry &e : categories_parse(read_categories_text()))
        if (!e.deleted && e.id == id) return e.name;
    return std::string();
}

int count_category_items(int id) {
    DB *db = open_store_for_reading();
    if (!db) return 0;
    int n = 0;
    walk_store(db, [&](const DBT &k, const DBT &v) {
        int32_t key;
        if (!is_item_key(k, &key)) return;
        RecordValue rv = split_record_value(v.data, v.size);
        if (!(rv.flags & RECORD_DELETED) && rv.category == id) n++;
    });
    close_store(db);
    return n;
}
