/* names.cpp - program names of launch paths and the /tmp files named after
 * them. */
#include "soloexec_internal.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns launch paths into bare program names and builds the /tmp file names from them.
// readlink_basename and soloexec_filename both lstat the path, follow at most one link through
// link_target and keep the last component. They part ways on a missing path: the first gives up
// with -1, the second reports it and still builds a name.
const char *path_tail(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int link_target(const char *path, char *target) {
    ssize_t n = readlink(path, target, SOLOEXEC_LINK_MAX);
    if (n < 0) return -1;
    // readlink() adds no NUL; n is at most SOLOEXEC_LINK_MAX, so this stays inside the caller's
    // extra byte.
    target[n] = '\0';
    return 0;
}

void copy_name(char *out, size_t size, const char *src) {
    size_t n = strlen(src);
    // size must be at least 1, since 0 would wrap here.
    if (n >= size) n = size - 1;
    memcpy(out, src, n);
    out[n] = '\0';
}

int readlink_basename(const char *path, char *out, size_t size) {
    struct stat st;
    char target[SOLOEXEC_LINK_MAX + 1];

    if (lstat(path, &st) < 0) {
        say("soloexec: %s doesn't exist\n", path);
        return -1;
    }
    if (!S_ISLNK(st.st_mode)) {
        copy_name(out, size, path_tail(path));
        return -1;
    }
    if (link_target(path, target) < 0) {
        say("soloexec: couldn't readlink %s\n", path);
        return -1;
    }
    copy_name(out, size, path_tail(target));
    return 0;
}

int soloexec_filename(char *out, size_t size, const char *path, const char *ext) {
    struct stat st;
    char target[SOLOEXEC_LINK_MAX + 1];
    char name[SOLOEXEC_NAME_MAX + 1];
    const char *named = path;

    if (lstat(path, &st) < 0) {
        say("soloexec: soloexec_filename lstat %s: %s\n", path, strerror(errno));
    } else if (S_ISLNK(st.st_mode)) {
        if (link_target(path, target) < 0)
            say("soloexec: soloexec_filename readlink %s: %s\n", path, strerror(errno));
        else
            named = target;
    }
    copy_name(name, sizeof name, path_tail(named));
    // At worst 5 + 255 + 1 + 3 + 1 = 265 bytes, within SOLOEXEC_PATH_SIZE.
    snprintf(out, size, "%s%s.%s", "/tmp/", name, ext);
    return 0;
}
