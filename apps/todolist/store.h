// store.h - the item store: list, read, save, delete and purge to-do items in
// ~/to-do.dat, and the change listeners that learn of every write.
//
// Every call opens the file, works and closes it; nothing is cached.
// Records are never removed: a delete or purge leaves a tombstone (the
// deleted flag) for the desktop sync. Failures are shown through the
// store's alerts (alert.h) and returned; nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <harbel/listeners.h>
#include <harbel/settings.h>

#include "record.h"

// The live items of category filter (0-254, or ALL_CATEGORIES) that pass
// the display filters of ~/.to-do, in the order of its "sort" key. The
// settings are loaded into settings (the defaults when ~/.to-do cannot be
// loaded) for the caller's use. When the data file cannot be opened the
// list is empty (settings are still loaded); that is silent for a
// missing or empty file and shown for any other (alert "dbopen error!:
// %s\n"). A damaged file lists what could be read, after an alert.
std::vector<TodoItem> list_items(int filter, SettingsMap &settings);

// What a list view keeps of the listing of list_items: the keys of the
// same items in the same order, and their summaries.
struct ListedSummaries {
    std::vector<int32_t> keys;
    std::vector<uint32_t> summary_at; // where each summary starts in text
    std::string text;                 // the summaries, each ended by a NUL
    size_t size() const { return keys.size(); }
    const char *summary(size_t i) const { return text.c_str() + summary_at[i]; }
    // Appends an item (for callers that build a listing themselves).
    void add(int32_t key, const std::string &summary) {
        keys.push_back(key);
        summary_at.push_back(static_cast<uint32_t>(text.size()));
        text += summary;
        text += '\0';
    }
};

// list_items without the notes and extra fields, for a view that reads
// each drawn item again; it allocates nothing per item.
ListedSummaries list_summaries(int filter, SettingsMap &settings);

// The item of key, deleted or not. Key 0 gives the default item without
// opening the file. When the file cannot be opened (alert "dbopen error!:
// %s\n") or has no such record (alert "get: %s\n", "No such item" when the
// record is missing) it gives the default item with key.
TodoItem read_item(int32_t key);

// Stores item (all fields but its key) under key, marked modified and
// live; key 0 stores a new item under a fresh key, which *stored_key gets
// when it is not NULL. Then calls the change listeners (these writers call
// them whenever the file was opened, also after a failed write, so the
// windows show what the file holds). Returns 0 written;
// 1 not written: the file could not be opened (alert "dbopen: %s\n"), the
// item is too large for a record of the file and its note, extra field
// and summary are together longer than those of the record it replaces
// (alert "put: Item too large\n"; nothing is written and no listener
// called), or the write failed (alert "put: %s\n" or "close: %s\n").
// So an older file's item above the limit may be edited, marked complete
// and given other dates or priority, but its texts never grow.
int save_item(int32_t key, const TodoItem &item, int32_t *stored_key = nullptr);

// Stores items (all fields but their keys) as new items in one open of
// the file, with the keys save_item would give them one after another,
// then calls the change listeners once. An item too large for a record is
// refused (alert "put: Item too large\n") and the others are stored. The
// rest are stored all or none: a failed write, or the process killed at
// any moment, leaves the file as it was. Returns the number stored; -1
// when the file could not be opened or a write failed (after an alert;
// nothing is stored then).
int save_new_items(const std::vector<TodoItem> &items);

// Marks the item of key deleted and modified, keeping its fields, and calls
// the change listeners. Returns 0, also for key 0 or a key without record
// (nothing is written then and no listener is called); 1 when the file
// could not be opened or the write failed (after an alert).
int delete_item(int32_t key);

// Marks every live, completed item of category filter (0-254, or
// ALL_CATEGORIES) deleted, leaving its modified flag as it was, and calls
// the change listeners. All or nothing, like save_new_items. Returns 0, or
// 1 when the file could not be opened, is damaged or a write failed (after
// an alert; nothing is written then).
int purge_completed(int filter);

// The registry behind the three calls below lives as long as the program.
// Listeners are called synchronously after each write, once the file is
// closed, so they may read the store again; see listeners_notify for
// listeners that add or remove listeners.
void add_change_listener(ListenerFunction function, Fl_Widget *widget, void *data);
void remove_change_listener(ListenerFunction function, Fl_Widget *widget, void *data);
void notify_change_listeners();

// True when value fits a record of db (store_record_limit, beside its
// 4-byte key), or replaces the record of key (0: none) with no more bytes
// than it holds (an older file's record above the limit may be written
// again, never larger); else false after the alert "put: %s\n" with what
// ("Categories too large"). Item writers measure only the texts (see
// save_item).
bool record_fits_or_alert(DB *db, int32_t key, const std::string &value, const char *what);

// Closes db after a write; a failed close loses what was written, so it
// is shown (alert "close: %s\n"). Returns 0 or -1. Shared by the writers.
int close_store_after_write(DB *db);
