// record.cpp - the data file and the byte form of its records.
#include "record.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <libintl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include <orglib/files.h>
#include <orglib/paths.h>

#include "alert.h"

// The device stored dates and numbers as 32-bit values; the hex fields
// below rely on unsigned being 32 bits, as long was there.
static_assert(sizeof(unsigned) == 4, "32-bit unsigned");

static const char HEADER_TEXT[] = "To-Do:todo:0.10";

std::string data_file_path() {
    return home_path("to-do.dat");
}

// Berkeley DB 1 takes no lock, and two processes writing one hash file at
// once lose records or leave pages that crash later readers. Every open of
// the data file therefore holds an flock(2) on the file itself until the
// handle is closed: exclusive for a writer, shared for a reader. The lock
// sits on a descriptor of our own, opened before dbopen reads a byte, and
// the handle's table below finds it again at close.
//
// DB 1 keeps changed pages in memory and writes them out as it likes, so
// a process killed during many puts leaves a hash table half written. A
// write of many records therefore goes to a copy of the file, made under
// the lock, and the copy replaces the file in one rename. A process that
// waited for the lock on the file that was replaced finds another file
// under the name and starts again with that one.
namespace {
struct OpenStore {
    DB *db;
    int lock_fd;
    long header_keys; // the record count of the file's header, -1 unknown
    long bucket_size; // the page size of the file's header, -1 unknown
    ReplaceFile rf;   // a copy's temporary file (fd -1: db is the file)
    uid_t uid;        // the file's owner and group, for the copy
    gid_t gid;
};
std::vector<OpenStore> open_stores;
} // namespace

// The hash file's header, as DB 1 writes it: 32-bit words, big-endian on
// every machine, the magic number first, the page (bucket) size as the
// fourth word and the record count (nkeys) as the fifteenth. Gives false
// when the header does not read as one.
static bool read_header(int fd, long *bucket_size, long *keys) {
    unsigned char h[60];
    if (pread(fd, h, sizeof h, 0) != (ssize_t)sizeof h) return false;
    auto word = [&h](int i) {
        return (uint32_t)h[4 * i] << 24 | (uint32_t)h[4 * i + 1] << 16 |
               (uint32_t)h[4 * i + 2] << 8 | h[4 * i + 3];
    };
    const uint32_t HASH_MAGIC = 0x061561;
    if (word(0) != HASH_MAGIC) return false;
    *bucket_size = (long)word(3);
    *keys = (long)(int32_t)word(14);
    return true;
}

// Copies the size bytes of from into to. Returns 0 or -1 with errno.
static int copy_bytes(int from, int to, off_t size) {
    char buf[65536];
    for (off_t at = 0; at < size;) {
        ssize_t n = pread(from, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO; // cut while locked: not ours to read on
            return -1;
        }
        if (write_all(to, buf, (size_t)n) < 0) return -1;
        at += n;
    }
    return 0;
}

// Closes fd keeping errno; gives NULL for the callers' returns.
static DB *fail_closing(int fd) {
    int e = errno;
    close(fd);
    errno = e;
    return nullptr;
}

// Opens the data file for reading, writing or writing a copy, under its
// lock. Returns the handle, or NULL with errno set: ENOENT for a missing
// or empty file (a writer killed while creating the file leaves it empty;
// a reader takes that as no file), STORE_NOT_REGULAR for anything but a
// regular file (a FIFO would block every open), else the error of the
// open, the copy or dbopen.
static DB *open_store(bool write, bool copy) {
    std::string path = data_file_path();
    // Each retry follows a file replaced while we waited for its lock, so
    // the bound is only against a name that never holds still.
    for (int attempt = 0; attempt < 1000; attempt++) {
        // O_NONBLOCK: opening a FIFO must not wait for a writer.
        int fd = open(path.c_str(), (write ? O_RDWR | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC,
                      0664);
        if (fd < 0) return nullptr;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            errno = STORE_NOT_REGULAR;
            return nullptr;
        }
        int r;
        while ((r = flock(fd, write ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
        }
        if (r != 0 || fstat(fd, &st) != 0) return fail_closing(fd);
        struct stat named;
        if (stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
            named.st_ino != st.st_ino) {
            close(fd); // replaced while we waited
            continue;
        }
        OpenStore s = {nullptr, fd, -1, -1, ReplaceFile(), st.st_uid, st.st_gid};
        std::string db_path = path;
        if (copy) {
            // The copy keeps the file's mode; a link's target is replaced,
            // so the file stays where the link points.
            if (replace_begin(&s.rf, path.c_str(), 0664, REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK) <
                    0 ||
                copy_bytes(fd, s.rf.fd, st.st_size) < 0) {
                replace_abort(&s.rf);
                return fail_closing(fd);
            }
            db_path = s.rf.tmp;
        }
        DB *db;
        bool created = false;
        if (st.st_size == 0) {
            if (!write) {
                close(fd);
                errno = ENOENT;
                return nullptr;
            }
            // DB 1 starts a new table only for a missing file or O_TRUNC.
            db = dbopen(db_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0664, DB_HASH, nullptr);
            created = true;
        } else {
            db = dbopen(db_path.c_str(), write ? O_RDWR : O_RDONLY, 0664, DB_HASH, nullptr);
        }
        if (!db) {
            replace_abort(&s.rf);
            return fail_closing(fd);
        }
        // dbopen opened the name again: it must have found the same file.
        struct stat want = st, dst;
        if (copy) fstat(s.rf.fd, &want);
        if (fstat(db->fd(db), &dst) != 0 || dst.st_dev != want.st_dev ||
            dst.st_ino != want.st_ino) {
            db->close(db);
            replace_abort(&s.rf);
            close(fd);
            continue;
        }
        // A new file has its header on disk once synced.
        if (created) db->sync(db, 0);
        if (!read_header(fd, &s.bucket_size, &s.header_keys)) s.bucket_size = s.header_keys = -1;
        if (created) s.header_keys = 0;
        s.db = db;
        open_stores.push_back(s);
        if (created) put_record(db, HEADER_KEY, join_record_value(0, 0, HEADER_TEXT));
        return db;
    }
    errno = EAGAIN;
    return nullptr;
}

DB *open_store_for_reading() {
    return open_store(false, false);
}

DB *open_store_for_writing() {
    DB *db = open_store(true, false);
    if (!db) todo_alert("dbopen: %s\n", store_error_text(errno));
    return db;
}

DB *open_store_copy_for_writing() {
    DB *db = open_store(true, true);
    if (!db) todo_alert("dbopen: %s\n", store_error_text(errno));
    return db;
}

const char *store_error_text(int err) {
    if (err == STORE_NOT_REGULAR) return dgettext("tarsel", "Not a regular file");
    return strerror(err);
}

// Takes db's entry out of the table.
static OpenStore take_open_store(DB *db) {
    OpenStore s = {db, -1, -1, -1, ReplaceFile(), 0, 0};
    for (size_t i = 0; i < open_stores.size(); i++) {
        if (open_stores[i].db != db) continue;
        s = open_stores[i];
        open_stores.erase(open_stores.begin() + i);
        break;
    }
    return s;
}

int close_store(DB *db) {
    OpenStore s = take_open_store(db);
    int rc = db->close(db);
    int e = errno;
    replace_abort(&s.rf);                 // a copy not committed is dropped
    if (s.lock_fd >= 0) close(s.lock_fd); // releases the lock
    errno = e;
    return rc;
}

int commit_store(DB *db) {
    OpenStore s = take_open_store(db);
    int rc = db->close(db);
    if (s.rf.fd >= 0) {
        if (rc == 0) {
            // The copy is ours; the file's owner and group stay when we
            // may give them (root writing a user's file), else it was ours.
            int given = fchown(s.rf.fd, s.uid, s.gid);
            (void)given;
            rc = replace_commit(&s.rf);
        } else {
            replace_abort(&s.rf);
        }
    }
    int e = errno;
    if (s.lock_fd >= 0) close(s.lock_fd); // after the rename: waiters find the new file
    errno = e;
    return rc;
}

long store_record_count(DB *db) {
    for (const OpenStore &s : open_stores)
        if (s.db == db) return s.header_keys;
    return -1;
}

// DB 1.85 keeps a record that does not fit on its bucket page on a chain
// of overflow pages, and its walk (seq, which every listing and
// db_dump185 use) cannot read every such chain, though a get by key still
// can: measured with libdb1-compat on 4 KiB pages, a 61,227-byte value
// stops the walk in every file, 57,145 bytes in a file of 1,000 items,
// and the limit falls a page at a time with the file's layout, down to
// 8 KiB in one of 300 random files. The walk then ends there with an
// error and every record behind it is lost to it. A record of at most
// the page size less 14 bytes (the page's header and the record's index
// entry: 4,078 value bytes beside a 4-byte key at 4 KiB; the same 14 at
// every page size from 256 bytes to 32 KiB) stays on its page and never
// needs a chain; no walk of such records failed.
size_t store_record_limit(DB *db) {
    long page = 4096; // what the library chose on every file system here
    // Only the page sizes measured count; a record that fits 32 KiB fits
    // every larger page too.
    for (const OpenStore &s : open_stores)
        if (s.db == db && s.bucket_size >= 256)
            page = s.bucket_size < 32768 ? s.bucket_size : 32768;
    return (size_t)page - 14;
}

int walk_store(DB *db, const std::function<void(const DBT &key, const DBT &value)> &visit) {
    long seen = 0;
    DBT k, v;
    int r;
    for (r = db->seq(db, &k, &v, R_FIRST); r == 0; r = db->seq(db, &k, &v, R_NEXT)) {
        seen++;
        visit(k, v);
    }
    long want = store_record_count(db);
    // DB 1 reads a page beyond the end of a cut file as an empty page, so a
    // truncated file walks to its "end" early without an error; only the
    // header's count shows the loss.
    if (r < 0 || seen < want) {
        todo_alert("Damaged to-do file %s: not every item could be read\n",
                   data_file_path().c_str());
        return -1;
    }
    return 0;
}

RecordValue split_record_value(const void *data, size_t size) {
    RecordValue v;
    if (size < 2) return v;
    const unsigned char *p = static_cast<const unsigned char *>(data);
    v.flags = p[0];
    v.category = p[1];
    const void *nul = memchr(p + 2, '\0', size - 2);
    size_t len = nul ? static_cast<const unsigned char *>(nul) - (p + 2) : size - 2;
    v.text.assign(reinterpret_cast<const char *>(p + 2), len);
    return v;
}

std::string join_record_value(uint8_t flags, uint8_t category, const std::string &text) {
    std::string v;
    v.reserve(text.size() + 3);
    v += static_cast<char>(flags);
    v += static_cast<char>(category);
    v += text;
    v += '\0';
    return v;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A field of 1 to 8 hex digits at p, which is all the writer produces, and
// exactly what "%x" reads from it (8 digits fill 32 bits, so no overflow).
// Returns the end of the digits, or NULL for any other form, which is left
// to sscanf itself (blanks, signs, "0x", long numbers).
static const char *plain_hex(const char *p, const char *end, unsigned *out) {
    const char *s = p;
    unsigned v = 0;
    for (; p < end && p - s < 8; p++) {
        int d = hex_digit(*p);
        if (d < 0) break;
        v = v << 4 | (unsigned)d;
    }
    // More digits, or "0x" (a prefix that "%x" skips), are the other forms.
    if (p == s || (p < end && (hex_digit(*p) >= 0 || *p == 'x' || *p == 'X'))) return nullptr;
    *out = v;
    return p;
}

// The three numbers as sscanf(text, "%x\x1f%x\x1f%x") reads them; gives
// how many it read. Listing decodes every record, and sscanf was most of
// that time, so the writer's own form is read here directly.
static int scan_numbers(const char *text, size_t len, unsigned v[3]) {
    const char *end = text + len, *p = text;
    int i = 0;
    while (i < 3 && (p = plain_hex(p, end, &v[i])) != nullptr) {
        if (++i == 3) return 3;
        if (p == end || *p != '\x1f') break;
        p++;
    }
    // text holds no NUL (it ends at the first), so a copy ends it for sscanf.
    std::string copy(text, len);
    return sscanf(copy.c_str(), "%x\x1f%x\x1f%x", &v[0], &v[1], &v[2]);
}

static void decode_text(const char *text, size_t len, TodoItem *item) {
    if (len == 0) return;
    unsigned v[3];
    int n = scan_numbers(text, len, v);
    if (n >= 1) item->priority = static_cast<int32_t>(v[0]);
    if (n >= 2) item->due = static_cast<int32_t>(v[1]);
    if (n >= 3) item->completed = static_cast<int32_t>(v[2]);

    // Positions of the last three separators and their count.
    size_t seps = 0, last = 0, second = 0, third = 0;
    for (const char *p = text, *end = text + len;
         (p = static_cast<const char *>(memchr(p, '\x1f', end - p))) != nullptr; p++) {
        seps++;
        third = second;
        second = last;
        last = p - text;
    }
    if (seps >= 1) item->summary.assign(text + last + 1, len - last - 1);
    if (seps >= 2) item->extra.assign(text + second + 1, last - second - 1);
    if (seps == 5) item->note.assign(text + third + 1, second - third - 1);
}

void decode_item_text(const std::string &text, TodoItem *item) {
    decode_text(text.data(), text.size(), item);
}

void decode_item_value_into(int32_t key, const void *data, size_t size, uint8_t *flags,
                            TodoItem *item) {
    item->key = key;
    item->category = 0;
    item->priority = 3;
    item->due = item->completed = 0;
    item->note.clear();
    item->extra.clear();
    item->summary.clear();
    const unsigned char *p = static_cast<const unsigned char *>(data);
    if (size < 2) {
        if (flags) *flags = 0;
        return;
    }
    item->category = p[1];
    const char *text = reinterpret_cast<const char *>(p + 2);
    const void *nul = memchr(text, '\0', size - 2);
    decode_text(text, nul ? static_cast<const char *>(nul) - text : size - 2, item);
    if (flags) *flags = p[0];
}

TodoItem decode_item_value(int32_t key, const void *data, size_t size, uint8_t *flags) {
    TodoItem item;
    decode_item_value_into(key, data, size, flags, &item);
    return item;
}

// A date as the 32-bit two's complement hex the device writes; dates that
// a 32-bit time cannot hold are clamped rather than wrapped into 1901.
static unsigned date_field(time_t t) {
    if (t > INT32_MAX) t = INT32_MAX;
    if (t < INT32_MIN) t = INT32_MIN;
    return static_cast<uint32_t>(static_cast<int32_t>(t));
}

// Separators or a NUL inside a free-text field would move every field after
// it (or cut the record short) when it is read back.
static void append_field(std::string &out, const std::string &field) {
    for (char c : field) out += (c == '\x1f' || c == '\0') ? ' ' : c;
}

std::string encode_item_value(const TodoItem &item, uint8_t flags) {
    char head[3 * 9 + 1];
    snprintf(head, sizeof head, "%x\x1f%x\x1f%x\x1f", static_cast<unsigned>(item.priority),
             date_field(item.due), date_field(item.completed));
    std::string text = head;
    append_field(text, item.note);
    text += '\x1f';
    append_field(text, item.extra);
    text += '\x1f';
    append_field(text, item.summary);
    return join_record_value(flags, static_cast<uint8_t>(item.category), text);
}

size_t item_text_bytes(const std::string &value) {
    TodoItem item = decode_item_value(0, value.data(), value.size(), nullptr);
    return item.note.size() + item.extra.size() + item.summary.size();
}

void encode_key(int32_t key, unsigned char out[4]) {
    uint32_t u = static_cast<uint32_t>(key);
    out[0] = u & 0xff;
    out[1] = (u >> 8) & 0xff;
    out[2] = (u >> 16) & 0xff;
    out[3] = (u >> 24) & 0xff;
}

bool decode_key(const DBT &dbkey, int32_t *key) {
    if (dbkey.size != 4) return false;
    const unsigned char *p = static_cast<const unsigned char *>(dbkey.data);
    uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    *key = static_cast<int32_t>(u);
    return true;
}

bool is_item_key(const DBT &dbkey, int32_t *key) {
    return decode_key(dbkey, key) && (*key < -5 || *key > 0);
}

int get_record(DB *db, int32_t key, std::string *value) {
    unsigned char kb[4];
    encode_key(key, kb);
    DBT k = {kb, 4}, v = {nullptr, 0};
    int r = db->get(db, &k, &v, 0);
    if (r == 0) value->assign(static_cast<const char *>(v.data), v.size);
    return r;
}

// DB 1.85 silently loses a record (the one replaced) in some layouts of the
// file when a put replaces it with a longer value: with libdb1-compat, 38
// of 60 random sequences of edits over 100 to 2,000 records lost one. A
// put after deleting the old record never did, so a replacement is done
// that way, and the old value goes back when the new one cannot be put.
int put_record(DB *db, int32_t key, const std::string &value) {
    unsigned char kb[4];
    encode_key(key, kb);
    DBT k = {kb, 4};
    DBT v = {const_cast<char *>(value.data()), value.size()};
    DBT found = {nullptr, 0};
    int r = db->get(db, &k, &found, 0);
    if (r < 0) return -1;
    if (r == 0) {
        // found.data belongs to the library until the next call.
        std::string old(static_cast<const char *>(found.data), found.size);
        if (db->del(db, &k, 0) < 0) return -1;
        if (db->put(db, &k, &v, 0) == 0) return 0;
        int e = errno;
        DBT back = {const_cast<char *>(old.data()), old.size()};
        db->put(db, &k, &back, 0);
        errno = e;
        return -1;
    }
    return db->put(db, &k, &v, 0) == 0 ? 0 : -1;
}

int32_t new_item_key(DB *db) {
    // Wrap as the device's 32-bit time_t did.
    return new_item_key_at(db, static_cast<int32_t>(static_cast<uint32_t>(time(nullptr))));
}

int32_t new_item_key_at(DB *db, int32_t start) {
    // Unsigned, so that counting up past the largest key wraps.
    uint32_t t = static_cast<uint32_t>(start);
    std::string unused;
    for (;;) {
        int32_t k = static_cast<int32_t>(t);
        // -9..0 lie near the keys that are never items; 0 would be a new item.
        if (k >= -9 && k <= 0) {
            t += 100;
            continue;
        }
        if (get_record(db, k, &unused) != 0) return k;
        t++;
    }
}
