// paths.h - paths in the user's home folder.
#pragma once

#include <string>

// The home folder: $HOME when set and not empty, else the password
// database's entry for the real user id. Returns "" when neither is known.
std::string home_dir();

// home_dir() + "/" + rel ("~/.to-do" style files). Returns "" when the home
// folder is unknown.
std::string home_path(const char *rel);

// Expands a leading "~" or "~/" against home_dir(); every other path,
// "~user" included, comes back unchanged. No variables are expanded.
std::string expand_tilde(const std::string &path);
