// store.cpp - received objects written to their files in STORE_DIR.
#include "receive.h"

#include <orglib/files.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The files this process stored, by path: only those may be replaced.
// A file that was removed and another made in its place has another
// identity (and /tmp's sticky bit keeps other users from swapping ours).
std::map<std::string, std::pair<dev_t, ino_t>> stored_files;

// Numbered names tried before giving up.
const unsigned MAX_NUMBER = 999;

bool stored_here(const std::string &path, const struct stat &st) {
    auto it = stored_files.find(path);
    return it != stored_files.end() && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           it->second == std::make_pair(st.st_dev, st.st_ino);
}

// Makes path for writing when it is free or stored here. Returns the
// descriptor, or -1 (EEXIST when it belongs to someone else).
int open_free(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (!stored_here(path, st)) {
            errno = EEXIST;
            return -1;
        }
        if (unlink(path.c_str()) < 0) return -1;
    } else if (errno != ENOENT) {
        return -1;
    }
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

int fail_removing(int fd, const std::string &path) {
    int e = errno;
    if (fd >= 0) close(fd);
    unlink(path.c_str());
    errno = e;
    return -1;
}

} // namespace

std::string save_body(const std::string &name, const void *data, size_t length) {
    for (unsigned n = 0; n <= MAX_NUMBER; n++) {
        std::string base = n ? numbered_name(name, n) : name;
        std::string path = STORE_DIR + base;
        int fd = open_free(path);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return "";
        struct stat st;
        if (write_all(fd, data, length) < 0 || fstat(fd, &st) < 0) {
            fail_removing(fd, path);
            return "";
        }
        if (close(fd) < 0) {
            fail_removing(-1, path);
            return "";
        }
        stored_files[path] = {st.st_dev, st.st_ino};
        return base;
    }
    errno = EEXIST;
    return "";
}
