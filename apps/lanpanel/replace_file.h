// Whole-file replacement: the new contents go to a temporary file beside the
// target, are flushed to disk and then renamed over it, so a reader (or the
// boot script) sees either the old file or the new one, never half of one.
#pragma once

#include <climits>
#include <cstddef>
#include <sys/types.h>

struct Replace_File {
    int fd; // -1 when not open
    char tmp[PATH_MAX];
    char path[PATH_MAX];
};

// Creates the temporary file for `path`. Returns 0, or -1 with errno set
// (for instance ENOENT when the folder is missing).
int replace_open(Replace_File *rf, const char *path);

// Writes data, sets `mode` (the umask applied), flushes and renames the
// temporary file over the target. Returns 0, or -1 with errno set; on failure
// the temporary file is removed and the target is untouched. Closes rf.
int replace_commit(Replace_File *rf, const char *data, size_t len, mode_t mode);

// Drops an opened replacement without touching the target.
void replace_abort(Replace_File *rf);

// replace_open followed by replace_commit.
int replace_file(const char *path, const char *data, size_t len, mode_t mode);
