// stash.cpp - the copy and the texts of stashbox.
#include "stash.h"

#include <orglib/files.h>
#include <orglib/paths.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The dialog's texts were kept in 256-byte buffers on the device; their
// length limit stays.
static const size_t TEXT_MAX = 253;

// A path that ends in a slash gives "", which leaves the proposal as the bare home folder.
std::string stash_base_name(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The cut takes the end of the text: a 300-byte name keeps its first 233 bytes and loses the
// closing quote and "as".
std::string stash_prompt(const std::string &name) {
    return ("Save the OBEX file \"" + name + "\" as").substr(0, TEXT_MAX);
}

// Cut before the expansion, so the result may be longer than TEXT_MAX by the length of the home
// folder.
std::string stash_proposal(const std::string &name) {
    return expand_tilde(("~/" + name).substr(0, TEXT_MAX));
}

static int fail(std::string *why, const std::string &what) {
    // Building the message may change errno, so it is read first and put back for the caller.
    int e = errno;
    if (why) *why = what + ": " + strerror(e);
    errno = e;
    return -1;
}

int stash_copy(const char *src, const char *dest, std::string *why) {
    int in = open(src, O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(why, std::string("open ") + src);
    struct stat s, d;
    // Device and inode together identify a file whatever its path. A dest that doesn't exist fails
    // stat() and goes on to the copy.
    if (fstat(in, &s) == 0 && stat(dest, &d) == 0 && s.st_dev == d.st_dev && s.st_ino == d.st_ino) {
        close(in); // already there: copying onto itself would empty it
        return 0;
    }
    ReplaceFile rf;
    if (replace_begin(&rf, dest, 0666, REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK) < 0) {
        int e = errno;
        close(in);
        errno = e;
        return fail(why, std::string("create ") + dest);
    }
    char block[1024];
    for (;;) {
        ssize_t n = read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            replace_abort(&rf);
            close(in);
            errno = e;
            return fail(why, std::string("read ") + src);
        }
        // At the end of the input n is 0, so this writes nothing and the loop ends below.
        if (write_all(rf.fd, block, (size_t)n) < 0) {
            int e = errno;
            replace_abort(&rf);
            close(in);
            errno = e;
            return fail(why, std::string("write ") + dest);
        }
        if (n == 0) break;
    }
    close(in);
    // Until this succeeds, dest still has its old content.
    if (replace_commit(&rf) < 0) return fail(why, std::string("write ") + dest);
    return 0;
}
