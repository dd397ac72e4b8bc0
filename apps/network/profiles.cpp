// profiles.cpp - profile listing, default profile and saved action.
#include "profiles.h"

#include <orglib/paths.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Reads and writes the profile files and the saved action as settings files under the home folder.
// list_profiles yields the names and the default's index, and choose_profile takes that same list
// back with the picked index, so both must mean the same order. Nothing is cached: each call loads
// its files again.
std::string profile_path(const std::string &name) {
    std::string dir = home_path(".network");
    return dir.empty() ? dir : dir + "/" + name;
}

std::string vlb_path(const char *file) {
    return home_path(file);
}

int list_profiles(std::vector<std::string> &names, int &chosen) {
    names.clear();
    chosen = -1;
    std::string dir = home_path(".network");
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    struct dirent **list;
    int n = scandir(dir.c_str(), &list, nullptr, alphasort);
    if (n < 0) return -1;
    for (int i = 0; i < n; i++) {
        const char *name = list[i]->d_name;
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) {
            SettingsMap map;
            if (settings_load(dir + "/" + name, map) == 0) {
                names.push_back(name);
                // The index counts loaded names, not folder entries: if the second of three
                // entries fails to load, the third gets index 1. A later default replaces an
                // earlier one.
                if (strtol(settings_get(map, "vl_default").c_str(), nullptr, 10) != 0)
                    chosen = (int)names.size() - 1;
            }
        }
        free(list[i]);
    }
    free(list);
    return 0;
}

int choose_profile(const std::vector<std::string> &names, size_t picked) {
    int rc = 0;
    for (size_t i = 0; i < names.size(); i++) {
        std::string path = profile_path(names[i]);
        SettingsMap map;
        // The whole file is loaded first so that its other keys are saved back along with the
        // flag.
        if (settings_load(path, map) != 0) continue;
        map["vl_default"] = i == picked ? "1" : "0";
        if (settings_save(path, map) != 0) rc = -1;
    }
    return rc;
}

int saved_action() {
    SettingsMap info;
    // The result is not needed: a failed load leaves no action_saved, which reads as 0.
    settings_load(vlb_path(".vlb_info"), info);
    long n = strtol(settings_get(info, "action_saved").c_str(), nullptr, 10);
    return n >= 0 && n <= 3 ? (int)n : 0;
}

int save_action(int action) {
    std::string path = vlb_path(".vlb_info");
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    SettingsMap info;
    if (settings_load(path, info) != 0 && errno != ENOENT) return -1;
    info["action_saved"] = std::to_string(action);
    return settings_save(path, info);
}
