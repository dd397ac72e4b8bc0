// files.h - writing files whole, and replacing them so that a reader or a
// crash never sees half a file.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes all len bytes to fd, going on after short writes and EINTR.
// Returns 0, or -1 with errno set (EIO when write() returned 0).
int write_all(int fd, const void *buf, size_t len);

// Reads the whole file at path into out. Returns 0 or -1 with errno.
int read_file(const char *path, std::string &out);

// Reads fd from its position to the end into out (fd stays open).
// Returns 0 or -1 with errno.
int read_fd(int fd, std::string &out);

// Choices for replacing a file. Each exists because a caller needs it:
//   REPLACE_KEEP_MODE    an existing file keeps its permission bits (a
//                        user's chmod of a settings file survives a save);
//                        a new file gets mode & ~umask.
//   REPLACE_FOLLOW_LINK  a symbolic link at path is resolved first and its
//                        target replaced, so a data file kept elsewhere
//                        through a link stays where it is; without it the
//                        link itself is replaced by a regular file (system
//                        files under /etc, where a planted link must not
//                        redirect the write).
enum { REPLACE_KEEP_MODE = 1, REPLACE_FOLLOW_LINK = 2 };

// A replacement in progress: write to fd, then replace_commit() or
// replace_abort(). The temporary file lives beside the target as
// ".<up to 16 bytes of the name>.<pid>.XXXXXX", short whatever the length
// of the name, so a target name that fits a folder always gets its
// temporary file; the pid lets a later save remove what a killed writer
// left behind.
struct ReplaceFile {
    std::string path; // the file that gets replaced (a link's target)
    std::string tmp;  // the temporary file
    int fd = -1;
    mode_t mode = 0644;
};

// Creates the temporary file for path (mode: the new file's permission
// bits before the umask). Also removes stale temporary files of dead
// writers for the same name. Returns 0 with rf->fd open, or -1 with errno.
int replace_begin(ReplaceFile *rf, const char *path, mode_t mode, int flags);

// Flushes, closes and renames the temporary file over the target, then
// syncs the target's folder so the rename is on disk too. Returns 0, or -1
// with errno and the temporary file removed.
int replace_commit(ReplaceFile *rf);

// Drops the temporary file; errno is left as it was.
void replace_abort(ReplaceFile *rf);

// The three steps above for data held in memory. Returns 0 or -1 (errno).
int replace_file(const char *path, const void *data, size_t len, mode_t mode, int flags);
