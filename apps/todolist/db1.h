// db1.h - the dbopen(3) interface of Berkeley DB 1.85, as the DB 1 library
// (/lib/libdb1.so.2) exports it. Declared here because the db.h of the
// build machine is a later Berkeley DB whose files DB 1 cannot read;
// ~/to-do.dat must stay a DB 1 hash file.
#pragma once

#include <cstddef>
#include <sys/types.h>

extern "C" {

// A key or a value: size bytes at data. Data handed back by get and seq
// belongs to the library and stays valid only until the next call on the
// same handle.
struct DBT {
    void *data;
    size_t size;
};

enum DBTYPE { DB_BTREE, DB_HASH, DB_RECNO };

// Flags of put and seq.
enum : unsigned {
    R_CURSOR = 1,
    R_FIRST = 3,
    R_NEXT = 7,
    R_NOOVERWRITE = 8,
};

// The handle. The member order is that of the library, not the one its
// manual lists. get and seq return 0 found, 1 not found (end of the walk
// for seq), -1 error (errno); put, close and sync 0 or -1.
struct DB {
    DBTYPE type;
    int (*close)(DB *db);
    int (*del)(const DB *db, const DBT *key, unsigned flags);
    int (*get)(const DB *db, const DBT *key, DBT *data, unsigned flags);
    int (*put)(const DB *db, DBT *key, const DBT *data, unsigned flags);
    int (*seq)(const DB *db, DBT *key, DBT *data, unsigned flags);
    int (*sync)(const DB *db, unsigned flags);
    void *internal;
    int (*fd)(const DB *db);
};

// Opens or creates file with open(2) flags and mode; openinfo NULL takes
// the access method's defaults. Returns the handle (released by its close)
// or NULL with errno set.
DB *dbopen(const char *file, int flags, int mode, DBTYPE type, const void *openinfo);

} // extern "C"

// The layout the library was built with (LP64).
static_assert(sizeof(DBTYPE) == 4, "DBTYPE is an int-sized enum");
static_assert(offsetof(DBT, data) == 0 && offsetof(DBT, size) == 8 && sizeof(DBT) == 16,
              "DBT layout");
static_assert(offsetof(DB, type) == 0 && offsetof(DB, close) == 8 && offsetof(DB, del) == 16 &&
                  offsetof(DB, get) == 24 && offsetof(DB, put) == 32 && offsetof(DB, seq) == 40 &&
                  offsetof(DB, sync) == 48 && offsetof(DB, internal) == 56 &&
                  offsetof(DB, fd) == 64 && sizeof(DB) == 72,
              "DB layout");
