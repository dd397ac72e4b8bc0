/*
 * Writes new contents to a temporary file and renames it over the target once it is complete. The
 * descriptor in rf carries the state from open to commit or abort: without an open file a commit
 * fails with EBADF and an abort does nothing. A commit leaves it closed whether or not it
 * succeeds.
 */
#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int replace_open(Replace_File *rf, const char *path) {
    rf->fd = -1;
    // snprintf returns the length it wanted, so a result not below the buffer size means a cut
    // path.
    if (snprintf(rf->path, sizeof rf->path, "%s", path) >= (int)sizeof rf->path ||
        snprintf(rf->tmp, sizeof rf->tmp, "%s.XXXXXX", path) >= (int)sizeof rf->tmp) {
        errno = ENAMETOOLONG;
        return -1;
    }
    rf->fd = mkstemp(rf->tmp);
    return rf->fd < 0 ? -1 : 0;
}

void replace_abort(Replace_File *rf) {
    if (rf->fd < 0) return;
    int e = errno;
    close(rf->fd);
    unlink(rf->tmp);
    rf->fd = -1;
    errno = e;
}

int replace_commit(Replace_File *rf, const char *data, size_t len, mode_t mode) {
    if (rf->fd < 0) {
        errno = EBADF;
        return -1;
    }
    // mkstemp makes 0600; give the file what open(..., mode) would have.
    mode_t mask = umask(0);
    umask(mask);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(rf->fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            replace_abort(rf);
            return -1;
        }
        done += (size_t)n;
    }
    // Mode 0666 under umask 022 gives 0644.
    if (fchmod(rf->fd, mode & ~mask) < 0 || fsync(rf->fd) < 0) {
        replace_abort(rf);
        return -1;
    }
    int fd = rf->fd;
    // Cleared first so that a later abort does not close the descriptor a second time.
    rf->fd = -1;
    if (close(fd) < 0 || rename(rf->tmp, rf->path) < 0) {
        int e = errno;
        unlink(rf->tmp);
        errno = e;
        return -1;
    }
    return 0;
}

int replace_file(const char *path, const char *data, size_t len, mode_t mode) {
    Replace_File rf;
    if (replace_open(&rf, path) < 0) return -1;
    return replace_commit(&rf, data, len, mode);
}
