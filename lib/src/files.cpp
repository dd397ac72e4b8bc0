// files.cpp - write-all, read-all and atomic replacement.
#include <orglib/files.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// write may take fewer bytes than asked, so p and len advance by what was taken: if 4 of 10 bytes
// go out, the next turn offers the other 6.
int write_all(int fd, const void *buf, size_t len) {
    const char *p = static_cast<const char *>(buf);
    while (len > 0) {
        ssize_t n = write(fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // Without this a descriptor that takes nothing would keep the loop running for ever.
        if (n == 0) {
            errno = EIO;
            return -1;
        }
        p += n;
        len -= (size_t)n;
    }
    return 0;
}

int read_fd(int fd, std::string &out) {
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) return 0;
        out.append(buf, (size_t)n);
    }
}

int read_file(const char *path, std::string &out) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = read_fd(fd, out);
    int e = errno;
    close(fd);
    errno = e;
    return rc;
}

// Splits path into folder and base name ("x" -> ".", "x").
static void split_path(const std::string &path, std::string &dir, std::string &base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        // A slash at index 0 is the root folder, for which substr would give an empty name. "a/b/"
        // gives "a/b" and an empty base, which replace_begin refuses.
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// ".<16 bytes of base>." - the part of a temporary name that names its target.
static std::string tmp_prefix(const std::string &base) {
    // The cut keeps the temporary name short when the target's name is near the file system's
    // limit. Targets that share their first 16 bytes share the prefix.
    return "." + base.substr(0, 16) + ".";
}

// Removes "<prefix><pid>.XXXXXX" files in dir whose pid no longer runs.
static void remove_stale(const std::string &dir, const std::string &prefix) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent *e = readdir(d)) {
        const char *name = e->d_name;
        if (strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char *p = name + prefix.size();
        char *end;
        long pid = strtol(p, &end, 10);
        // With prefix ".game.sgf." the name ".game.sgf.123.AbC9xZ" gives pid 123, then a dot and
        // six characters; other shapes are left alone.
        if (end == p || pid <= 0 || *end != '.' || strlen(end + 1) != 6) continue;
        if (pid == (long)getpid()) continue;
        // Signal 0 only asks whether the process exists; EPERM means that it does, under another
        // user.
        if (kill((pid_t)pid, 0) == 0 || errno == EPERM) continue;
        struct stat st;
        std::string full = dir + "/" + name;
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(full.c_str());
    }
    closedir(d);
}

// Puts the folder's entries of path on disk, so that a rename into it
// outlasts a power cut. The rename is done by then, so this is best effort.
static void sync_folder_of(const std::string &path) {
    std::string dir, base;
    split_path(path, dir, base);
    int e = errno;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        int synced = fsync(fd);
        (void)synced;
        close(fd);
    }
    errno = e;
}

// The temporary file is made in the target's own folder, because rename cannot cross file systems.
// After 0 the caller must end with replace_commit or replace_abort; after -1 fd is -1 and
// replace_abort does nothing.
int replace_begin(ReplaceFile *rf, const char *path, mode_t mode, int flags) {
    rf->fd = -1;
    rf->path = path;
    if (flags & REPLACE_FOLLOW_LINK) {
        char real[PATH_MAX];
        struct stat st;
        if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
            // The target may not exist yet: resolve the folder, keep the name.
            ssize_t n = readlink(path, real, sizeof real - 1);
            if (n < 0) return -1;
            real[n] = 0;
            if (real[0] == '/') {
                rf->path = real;
            } else {
                std::string d, b;
                split_path(path, d, b);
                // A relative link counts from the folder that holds it: "/a/link" pointing to
                // "real" gives "/a/real".
                rf->path = d + "/" + real;
            }
        }
    }
    // umask can be read only by setting it, so the old mask is put back at once. Mode 0666 with
    // mask 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    rf->mode = mode & ~mask;
    struct stat st;
    if ((flags & REPLACE_KEEP_MODE) && stat(rf->path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        rf->mode = st.st_mode & 07777;

    std::string dir, base;
    split_path(rf->path, dir, base);
    if (base.empty()) {
        errno = EISDIR;
        return -1;
    }
    std::string prefix = tmp_prefix(base);
    remove_stale(dir, prefix);
    rf->tmp = dir + "/" + prefix + std::to_string((long)getpid()) + ".XXXXXX";
    // mkostemp fills in the X's inside rf->tmp, which then holds the real name for the later
    // rename or unlink.
    rf->fd = mkostemp(&rf->tmp[0], O_CLOEXEC);
    return rf->fd < 0 ? -1 : 0;
}

void replace_abort(ReplaceFile *rf) {
    if (rf->fd < 0) return;
    int e = errno;
    close(rf->fd);
    unlink(rf->tmp.c_str());
    rf->fd = -1;
    errno = e;
}

int replace_commit(ReplaceFile *rf) {
    if (rf->fd < 0) {
        errno = EBADF;
        return -1;
    }
    // mkostemp makes 0600; give the file the mode chosen in replace_begin.
    if (fchmod(rf->fd, rf->mode) < 0 || fsync(rf->fd) < 0) {
        replace_abort(rf);
        return -1;
    }
    int fd = rf->fd;
    rf->fd = -1;
    if (close(fd) < 0 || rename(rf->tmp.c_str(), rf->path.c_str()) < 0) {
        int e = errno;
        unlink(rf->tmp.c_str());
        errno = e;
        return -1;
    }
    sync_folder_of(rf->path);
    return 0;
}

int replace_file(const char *path, const void *data, size_t len, mode_t mode, int flags) {
    ReplaceFile rf;
    if (replace_begin(&rf, path, mode, flags) < 0) return -1;
    if (write_all(rf.fd, data, len) < 0) {
        replace_abort(&rf);
        return -1;
    }
    return replace_commit(&rf);
}
