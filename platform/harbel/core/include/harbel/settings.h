// settings.h - harbel settings map files: small key/value files in the home directory
// (~/.to-do, the dial-up profiles ~/.network/<name>, ~/.vlb_info).
//
// File syntax (other programs, such as the desktop sync partner, write these
// files too):
//
//   - The file is a sequence of lines ended by a line feed; the last line
//     may lack it.
//   - A line "key=value" sets key to value. The key is everything before the
//     first '=', the value everything after it up to the end of the line,
//     byte for byte: no blanks are trimmed, further '=' belong to the value,
//     and any byte other than a line feed (NUL and 8-bit bytes included) may
//     appear. Carriage returns at the end of a line are dropped, so files
//     written with CR LF line ends read the same (and a value cannot end in
//     a carriage return).
//   - Empty lines, lines beginning with '#' and lines without '=' are
//     ignored.
//   - When a key appears twice, the later line wins.
//   - Lines may be of any length.
//
// Example:
//
//   # dial-up profile
//   device_type=SERIAL_MODEM
//   script_0=Sent "ATZ"
//   vl_default=1
#pragma once

#include <map>
#include <string>

typedef std::map<std::string, std::string> SettingsMap;

// Reads the file at path and sets every key it holds in map; keys of map
// that the file does not hold are left as they were (callers usually pass
// an empty map). Returns 0, or -1 with errno set when the file cannot be
// opened or read (a missing file, a directory); map is then unchanged.
int settings_load(const std::string &path, SettingsMap &map);

// Replaces the file at path with one line "key=value" for every key of map,
// in key order. The new file is written to a temporary file in the same
// directory and renamed over path, so a reader sees the old or the new file,
// never a part of one. An existing file keeps its permission bits; a new one
// is created readable and writable by its owner only (0600), since profiles
// hold passwords. A symbolic link at path is replaced by the new file.
// A temporary file that a killed save left beside path is removed by the
// next save. Returns 0, or -1 with errno set: EINVAL when a key or value
// cannot be written in the syntax above (a line feed in a key or value, '='
// in a key, a key beginning with '#', a value ending in a carriage
// return), else the error of the failed file operation; the file at path
// is then unchanged.
int settings_save(const std::string &path, const SettingsMap &map);

// The value of key, or the empty string when map lacks it. Unlike
// map[key], it never adds the key (which a later settings_save would write).
const std::string &settings_get(const SettingsMap &map, const std::string &key);
