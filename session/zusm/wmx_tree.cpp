/* wmx_tree.cpp - scans and sorts the program tree under ~/.wmx/. */
#include "wmx_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <orglib/msg.h>
#include <orglib/paths.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Device and inode together identify a directory whatever path or link led to it.
struct DirId {
    dev_t dev;
    ino_t ino;
};

// Appends the entries below dir in directory order and recurses into folders. dir must end in '/',
// as names are appended directly. on_path holds only the folders currently open, so a link back to
// one of them is cut, while a folder reached through two separate links is listed twice.
void scan_wmx(const std::string &dir, int depth, std::vector<DirId> &on_path,
              std::vector<WmxEntry> &out) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (struct dirent *de = readdir(d)) {
        if (de->d_name[0] == '.') continue;
        std::string path = dir + de->d_name;
        if (path.size() > WMX_PATH_MAX) continue;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        // A folder at the depth limit fails here and is no regular file either, so it is dropped.
        if (S_ISDIR(st.st_mode) && (st.st_mode & 0555) && depth < WMX_DEPTH_LIMIT) {
            bool loop = std::any_of(on_path.begin(), on_path.end(), [&](const DirId &a) {
                return a.dev == st.st_dev && a.ino == st.st_ino;
            });
            if (loop) continue;
            out.push_back({depth, true, path, wmx_sort_key(path, true)});
            on_path.push_back({st.st_dev, st.st_ino});
            scan_wmx(path + "/", depth + 1, on_path, out);
            on_path.pop_back();
        } else if (S_ISREG(st.st_mode) && (st.st_mode & 0111)) {
            out.push_back({depth, false, path, wmx_sort_key(path, false)});
        }
    }
    closedir(d);
}

// Length of the component starting at s (up to '/' or the end).
size_t component_length(const char *s) {
    return strcspn(s, "/");
}

} // namespace

// '~' sorts above the letters, so programs fall behind the folders beside them: "/h/.wmx/calc"
// becomes "h/.wmx/~calc".
std::string wmx_sort_key(const std::string &path, bool folder) {
    size_t start = path.find_first_not_of('/');
    std::string key = start == std::string::npos ? std::string() : path.substr(start);
    if (!folder) {
        size_t slash = key.rfind('/');
        key.insert(slash == std::string::npos ? 0 : slash + 1, 1, '~');
    }
    return key;
}

// Compares one path component at a time, which keeps a folder's contents directly behind it.
int compare_entries(const WmxEntry &a, const WmxEntry &b) {
    const char *p = a.key.c_str(), *q = b.key.c_str();
    for (;;) {
        size_t lp = component_length(p), lq = component_length(q);
        std::string cp(p, lp), cq(q, lq);
        int c = strcasecmp(cp.c_str(), cq.c_str());
        // Without this tie-break, "A" and "a" would count as one folder and their contents would
        // mix.
        if (c == 0) c = strcmp(cp.c_str(), cq.c_str());
        if (c != 0) return c;
        p += lp;
        q += lq;
        if (!*p || !*q) // the shorter key is a folder of the longer one
            return (*p != 0) - (*q != 0);
        p++;
        q++;
    }
}

// Collects into a local list, so a failure returns -1 with entries and *base_length untouched.
int load_wmx(std::vector<WmxEntry> &entries, size_t *base_length) {
    std::string base = home_dir();
    if (base.empty()) base = ".";
    if (base.empty() || base.back() != '/') base += '/';
    base += ".wmx/";
    struct stat st;
    if (stat(base.c_str(), &st) != 0) {
        msg_perror("load_wmx stat %s", base.c_str());
        return -1;
    }
    std::vector<WmxEntry> found;
    // Seeding with .wmx itself catches links that lead back to the top.
    std::vector<DirId> on_path{{st.st_dev, st.st_ino}};
    scan_wmx(base, 0, on_path, found);
    std::sort(found.begin(), found.end(),
              [](const WmxEntry &a, const WmxEntry &b) { return compare_entries(a, b) < 0; });
    entries.swap(found);
    *base_length = base.size();
    return 0;
}
