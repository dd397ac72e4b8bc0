/* wmx_tree.h - the program tree under ~/.wmx/ that the launch menu shows.
 * No X here: the scan and its order are plain file-system work. */
#ifndef ZUSM_WMX_TREE_H
#define ZUSM_WMX_TREE_H

#include <cstddef>
#include <string>
#include <vector>

enum {
    WMX_PATH_MAX = 1023,  // longest path kept; longer ones are skipped
    WMX_DEPTH_LIMIT = 32, // a directory at this depth is neither shown nor scanned
};

struct WmxEntry {
    int depth;        // 0 for what lies directly in ~/.wmx/
    bool folder;      // folder or program
    std::string path; // full path, starting with the ~/.wmx/ directory
    std::string key;  // sort key: path without leading '/', '~' before a program's name
};

/* The sort key of a path: without its leading '/' characters, and with a '~'
 * in front of a program's last component so that a folder's programs come
 * after its sub-folders. */
std::string wmx_sort_key(const std::string &path, bool folder);

/* The menu order: case-insensitive (strcasecmp) on the sort keys, compared
 * one path component at a time, so a folder's contents always follow the
 * folder directly, even beside a sibling such as "Games 2" or "Games-old";
 * names equal but for case are told apart byte-wise.  <0, 0 or >0. */
int compare_entries(const WmxEntry &a, const WmxEntry &b);

/* Scans $HOME/.wmx/ ("./.wmx/" when HOME is unset): names starting with '.'
 * are skipped, a readable or searchable directory (mode & 0555) below depth
 * 32 is a folder and is scanned, a regular file with an execute bit is a
 * program; links are followed, but a directory that is already on the path
 * being scanned is skipped, so link loops end.  Paths longer than 1023
 * characters are skipped.
 * On success replaces entries by the sorted list, sets *base_length to the
 * length of the ~/.wmx/ path with its final '/', and returns 0.  When the
 * directory cannot be examined writes "zusm: load_wmx stat ..." and returns
 * -1, leaving entries and *base_length as they were. */
int load_wmx(std::vector<WmxEntry> &entries, size_t *base_length);

#endif
