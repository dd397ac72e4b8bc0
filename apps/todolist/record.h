// record.h - the to-do data file ~/to-do.dat and the byte form of its records.
//
// The file is a Berkeley DB 1 hash file. Every key is 4 bytes, a signed
// 32-bit little-endian number: -2 the header record, -1 the categories
// record, above 0 one record per item. Keys from -5 to 0, and keys that are
// not 4 bytes long, are never items. Every value is a flags byte, a
// category byte, a text and a NUL. An item's text is six fields separated
// by 0x1F: priority, due, completed (lower-case hex, the dates as 32-bit
// two's complement seconds since 1970), note, extra, summary.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "db1.h"

// A to-do item as the store hands it out. The default value is the item
// that a new key, key 0 and an unreadable record read as.
struct TodoItem {
    int32_t key = 0;      // 0: never stored
    int32_t category = 0; // 0 "Others", 1-254 user categories
    int32_t priority = 3; // 1-5
    std::string note;
    time_t due = 0;       // 0: no due date
    time_t completed = 0; // 0: not completed
    std::string extra;    // kept for the sync; no window edits it
    std::string summary;
};

// Flag bits of a record value.
enum : uint8_t {
    RECORD_MODIFIED = 0x01,
    RECORD_DELETED = 0x02,
    RECORD_THIRD = 0x04, // never set here, kept by delete, purge and moves
};

const int32_t HEADER_KEY = -2;
const int32_t CATEGORIES_KEY = -1;
const uint8_t ALL_CATEGORIES = 255; // the category filter for every item

// The path of ~/to-do.dat (orglib's home_path: HOME, else the password
// file's home folder).
std::string data_file_path();

// The data file is locked for as long as a handle is open (flock: shared
// for a reader, exclusive for a writer), so concurrent processes take turns
// and no write is lost. A handle is closed with close_store (or
// close_store_after_write), never with its own close. One process holds at
// most one handle at a time: a second open would wait for the first.
//
// Opens the data file read-only. Returns the handle or NULL with errno set,
// no alert: ENOENT also for an empty file (what a writer killed while
// creating it leaves), STORE_NOT_REGULAR for a FIFO, a folder or anything
// else that is not a regular file (a link to a regular file is followed).
DB *open_store_for_reading();

// Opens the data file read-write, creating it (mode 0664 before the umask)
// with its header record when it does not exist or is empty. Returns the
// handle or NULL after the alert "dbopen: %s\n".
DB *open_store_for_writing();

// open_store_for_writing for a write of many records: the handle writes a
// copy of the file, made under the file's lock, and commit_store puts the
// copy in place with one rename, so a process killed at any moment leaves
// the file as it was before or after. close_store drops the copy.
DB *open_store_copy_for_writing();

// errno of open_store_for_reading for a data file that is not a regular file.
const int STORE_NOT_REGULAR = 0x10000;

// The text of an errno of the open calls: strerror, or "Not a regular file".
const char *store_error_text(int err);

// Closes a handle of the open calls and releases its lock; a copy's
// writes are dropped. Returns 0, or -1 with errno set when the library
// could not write its pages.
int close_store(DB *db);

// close_store that keeps what was written: a copy replaces the file (with
// the file's mode, and its owner where that may be given). Returns 0, or -1
// with errno set; a copy that could not be written or put in place is
// dropped and the file stays as it was.
int commit_store(DB *db);

// The number of records the file's header counted when db was opened
// (items, tombstones, the header and categories records); -1 unknown.
long store_record_count(DB *db);

// The most bytes a record (key and value together) of db may have: what
// stays on one page of the hash file. DB 1.85 cannot walk every record
// longer than that, and loses the records behind it; writers refuse them.
size_t store_record_limit(DB *db);

// Walks every record of db from the first to the last (the hash file's
// order), calling visit with each key and value (valid during the call).
// Returns 0; -1 after the alert "Damaged to-do file %s: not every item could
// be read\n" when a read failed or the walk met fewer records than the
// file's header counts (a cut file reads as ending early).
int walk_store(DB *db, const std::function<void(const DBT &key, const DBT &value)> &visit);

// A record value split into its parts.
struct RecordValue {
    uint8_t flags = 0;
    uint8_t category = 0;
    std::string text; // up to the first NUL, or to the end of the value
};

// Splits size bytes at data. A value shorter than 2 bytes reads as flags 0,
// category 0 and an empty text. Never reads past size.
RecordValue split_record_value(const void *data, size_t size);

// The bytes of a record value: flags, category, text, NUL.
std::string join_record_value(uint8_t flags, uint8_t category, const std::string &text);

// Reads the item fields of text into item (category and key untouched):
// fields that are missing or do not parse keep their values in item.
void decode_item_text(const std::string &text, TodoItem *item);

// The item of a record value: the default item with key, the value's
// category and the fields of its text. *flags (when not NULL) gets the flags.
TodoItem decode_item_value(int32_t key, const void *data, size_t size, uint8_t *flags);

// The same into *item, whose strings keep their storage (a walk that
// decodes every record into one item allocates nothing per record).
void decode_item_value_into(int32_t key, const void *data, size_t size, uint8_t *flags,
                            TodoItem *item);

// The record value of item with flags. A 0x1F or NUL byte in the note,
// extra field or summary is written as a space, so it cannot shift the
// fields; dates outside the 32-bit range are clamped to it.
std::string encode_item_value(const TodoItem &item, uint8_t flags);

// The bytes of the note, extra field and summary of an item record value
// together, as they are read from it: all of the value that may grow
// without bound. The rest is the flags and category, the priority and the
// two dates (at most 8 hex digits each), the separators and the NUL.
size_t item_text_bytes(const std::string &value);

// The 4 key bytes of key.
void encode_key(int32_t key, unsigned char out[4]);

// The key of a record: true and *key when it is 4 bytes long, else false.
bool decode_key(const DBT &dbkey, int32_t *key);

// True (and *key) when dbkey is an item key: 4 bytes and outside -5..0.
bool is_item_key(const DBT &dbkey, int32_t *key);

// Gets the record of key into *value. Returns 0 found, 1 no such record,
// -1 error (errno).
int get_record(DB *db, int32_t key, std::string *value);

// Puts value under key, replacing any record. Returns 0 or -1 (errno).
int put_record(DB *db, int32_t key, const std::string &value);

// A key that no record of db has: the current time in seconds, moved out of
// the keys that are never items and counted up past existing records.
int32_t new_item_key(DB *db);

// new_item_key for the time t.
int32_t new_item_key_at(DB *db, int32_t t);
