// profiles.h - the dial-up profiles in ~/.network and the saved action in
// ~/.vlb_info, as the sync window's two selectors read and write them.
// No toolkit calls.
#pragma once

#include <harbel/settings.h>

#include <string>
#include <vector>

// ~/.network/<name>; "" when HOME is unknown.
std::string profile_path(const std::string &name);
// ~/.vlb_info, ~/.vlb_modules, ~/.vlb_log.
std::string vlb_path(const char *file);

// Lists the profiles: every entry of ~/.network but "." and "..", in
// alphabetical order, that loads as a settings file. chosen is the index
// of the last one whose vl_default reads non-zero, -1 for none. Returns 0,
// or -1 when ~/.network is no readable folder (names then empty).
int list_profiles(std::vector<std::string> &names, int &chosen);

// Marks names[picked] as the default profile: vl_default "1" there and "0"
// in every other listed profile that loads; one that does not load is not
// written. Returns 0, or -1 when a save failed.
int choose_profile(const std::vector<std::string> &names, size_t picked);

// The action saved in ~/.vlb_info (action_saved, decimal): 0 to 3; 0 for a
// missing file or key and for any other number.
int saved_action();

// Saves action (0-3) as action_saved in ~/.vlb_info, keeping its other
// keys. A file that exists but cannot be read is left alone, so its
// registration keys are never lost. Returns 0, or -1 with errno.
int save_action(int action);
