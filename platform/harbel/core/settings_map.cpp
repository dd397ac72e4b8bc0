// settings_map.cpp - settings map files: load and atomic save.
#include "harbel/settings.h"

#include <orglib/files.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// What the syntax can hold: the loader ends a line at a line feed, ends a
// key at the first '=', skips lines that begin with '#' and drops carriage
// returns at a line's end.
static bool writable_pair(const std::string &key, const std::string &value) {
    if (key.find('\n') != std::string::npos || key.find('=') != std::string::npos) return false;
    if (!key.empty() && key[0] == '#') return false;
    if (!value.empty() && value.back() == '\r') return false;
    return value.find('\n') == std::string::npos;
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
    // 0600: profiles hold passwords. A link at path is replaced, not
    // followed.
    return replace_file(path.c_str(), data.data(), data.size(), 0600, REPLACE_KEEP_MODE);
}

const std::string &settings_get(const SettingsMap &map, const std::string &key) {
    static const std::string empty;
    auto it = map.find(key);
    return it == map.end() ? empty : it->second;
}
