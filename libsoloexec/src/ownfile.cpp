/* ownfile.cpp - opening the pid and arg files in the shared /tmp.
 *
 * Their names are predictable, so anybody can plant a link or a file of
 * their own there before we come.  Both calls are async-signal-safe: the
 * SIGUSR1 handler reads the arg file through open_own_file(). */
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_own_file(const char *path, int flags, bool *refused) {
    struct stat st;

    *refused = false;
    /* O_NONBLOCK only keeps a planted fifo from hanging the open; regular
     * files ignore it. */
    int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        /* With O_NOFOLLOW, ELOOP means the name itself is a link; ENXIO
         * comes from a fifo without reader or a socket. */
        if (errno == ELOOP || errno == ENXIO) *refused = true;
        return -1;
    }
    if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        *refused = true;
        errno = EPERM;
        return -1;
    }
    return fd;
}

int replace_content(int fd, const char *bytes, size_t len) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pwrite(fd, bytes + done, len - done, (off_t)done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        done += (size_t)n;
    }
    return ftruncate(fd, (off_t)len);
}
