// find.h - the --find command's search of ~/to-do.dat.
#pragma once

#include <cstdio>

// Appends to out one line "<key> <first line of the summary>" (at most 50
// bytes of it) for every live item whose extra field followed by its
// summary contains text (case-sensitive; the empty text matches every
// item), in the order of the hash file's walk. Keys up to 0 are skipped.
// Returns 0, or 1 when the data file cannot be opened (after the message
// "Error opening %s: %s\n" on standard error).
int find_items(const char *text, FILE *out);
