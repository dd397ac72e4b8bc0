// settings.h - the to-do display settings ~/.to-do, a harbel settings map file.
//
// Keys: sort ("i_order", "priority", "due", "completed", "summary"; any
// other value lists unsorted), show_completed, show_only_due, show_date,
// show_priority, show_category and list_wrap ("1" on, "0" off).
#pragma once

#include <string>

#include <harbel/settings.h>

// The orders of the "sort" key, in the order of the menu's sort items.
enum TodoSort { SORT_INPUT, SORT_PRIORITY, SORT_DUE, SORT_COMPLETED, SORT_SUMMARY, SORT_COUNT };

// The value of each order: "i_order", "priority", "due", "completed",
// "summary".
extern const char *const TODO_SORT_NAMES[SORT_COUNT];

// The order whose value is sort (compared exactly); -1 for any other.
int todo_sort_of(const std::string &sort);

// The path of ~/.to-do.
std::string todo_settings_path();

// Assigns the six defaults, whether or not the keys are present: sort
// "priority", show_completed "1", show_only_due "0", show_date "0",
// show_priority "1", show_category "0". list_wrap has no default.
void todo_settings_defaults(SettingsMap &map);

// Loads ~/.to-do into map; when the file cannot be loaded (it is missing,
// for one), assigns the defaults instead. The defaults apply only then: a
// file that lacks a key leaves it missing. Returns 0 loaded, -1 defaults.
int todo_settings_load(SettingsMap &map);

// A "1"/"0" key read as a decimal number: true when it is not 0. A missing
// or empty value is false.
bool todo_setting_on(const SettingsMap &map, const std::string &key);

// Loads the settings as todo_settings_load does (from an empty map), sets
// key to value and writes the whole map back to ~/.to-do. Returns 0, or -1
// with errno set when the file could not be written.
int todo_settings_set(const std::string &key, const std::string &value);
