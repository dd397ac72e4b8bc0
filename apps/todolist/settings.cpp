// settings.cpp - the to-do display settings.
#include "settings.h"

#include <cstdlib>

#include <orglib/paths.h>

const char *const TODO_SORT_NAMES[SORT_COUNT] = {"i_order", "priority", "due", "completed",
                                                 "summary"};

int todo_sort_of(const std::string &sort) {
    for (int i = 0; i < SORT_COUNT; i++)
        if (sort == TODO_SORT_NAMES[i]) return i;
    return -1;
}

// Treats ~/.to-do as one map of strings: a change loads the whole file, replaces a single key and
// writes everything back, so the other keys keep their values.
std::string todo_settings_path() {
    return home_path(".to-do");
}

void todo_settings_defaults(SettingsMap &map) {
    map["sort"] = TODO_SORT_NAMES[SORT_PRIORITY];
    map["show_completed"] = "1";
    map["show_only_due"] = "0";
    map["show_date"] = "0";
    map["show_priority"] = "1";
    map["show_category"] = "0";
}

int todo_settings_load(SettingsMap &map) {
    if (settings_load(todo_settings_path(), map) == 0) return 0;
    todo_settings_defaults(map);
    return -1;
}

bool todo_setting_on(const SettingsMap &map, const std::string &key) {
    return strtol(settings_get(map, key).c_str(), nullptr, 10) != 0;
}

int todo_settings_set(const std::string &key, const std::string &value) {
    SettingsMap map;
    // After a failed load map holds the six defaults, so the save writes those as well.
    todo_settings_load(map);
    map[key] = value;
    return settings_save(todo_settings_path(), map);
}
