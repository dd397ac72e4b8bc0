// Settings map files: load and atomic save.
#include "harbel/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static void parse_line(const char *line, size_t len, SettingsMap &map) {
    while (len > 0 && line[len - 1] == '\r') len--;
    if (len == 0 || line[0] == '#') return;
    const char *eq = static_cast<const char *>(memchr(line, '=', len));
    if (!eq) return;
    map[std::string(line, eq - line)] = std::string(eq + 1, line + len - (eq + 1));
}

int settings_load(const std::string &path, SettingsMap &map) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return -1;
    // Read the whole file first so that a read error leaves map untouched.
    std::string data;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    if (ferror(f)) {
        int e = errno;
        fclose(f);
        errno = e;
        return -1;
    }
    fclose(f);

    SettingsMap read;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        parse_line(data.data() + start, end - start, read);
        start = end + 1;
    }
    for (auto &kv : read) map[kv.first] = std::move(kv.second);
    return 0;
}

static bool writable_pair(const std::string &key, const std::string &value) {
    if (key.find('\n') != std::string::npos || key.find('=') != std::string::npos) return false;
    if (!key.empty() && key[0] == '#') return false;
    return value.find('\n') == std::string::npos;
}

// Writes all of data to fd; 0 or -1 with errno.
static int write_all(int fd, const std::string &data) {
    const char *p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += n;
        left -= n;
    }
    return 0;
}

int settings_save(const std::string &path, const SettingsMap &map) {
    std::string data;
    for (const auto &kv : map) {
        if (!writable_pair(kv.first, kv.second)) {
            errno = EINVAL;
            return -1;
        }
        data += kv.first;
        data += '=';
        data += kv.second;
        data += '\n';
    }

    mode_t mode = 0600;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) return -1;
    if (fchmod(fd, mode) < 0 || write_all(fd, data) < 0 || fsync(fd) < 0) {
        int e = errno;
        close(fd);
        unlink(tmp.c_str());
        errno = e;
        return -1;
    }
    if (close(fd) < 0 || rename(tmp.c_str(), path.c_str()) < 0) {
        int e = errno;
        unlink(tmp.c_str());
        errno = e;
        return -1;
    }
    return 0;
}

const std::string &settings_get(const SettingsMap &map, const std::string &key) {
    static const std::string empty;
    auto it = map.find(key);
    return it == map.end() ? empty : it->second;
}
