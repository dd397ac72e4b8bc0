// categories.h - the categories of to-do items: the categories record (key -1) of
// ~/to-do.dat, holding the harbel categories text, and the operations that
// keep the items consistent with it. Category 0 is "Others" and has no
// entry; entries are never removed, a deleted one keeps its id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <harbel/categories.h>

// The text of the categories record; empty when the file cannot be opened
// or holds no such record. Shows nothing.
std::string read_categories_text();

// Writes text as the categories record (flags modified, category 0). Calls
// no listener. Returns 0, or -1 after an alert ("dbopen: %s\n", "put: %s\n"
// or "close: %s\n"; "put: Categories too large\n" for a text too long for
// a record of the file and longer than the record holds, which is then
// left as it was).
int write_categories_text(const std::string &text);

// The live entries with a non-empty name, ordered by name ignoring case.
std::vector<CategoryEntry> list_categories();

// id ALL_CATEGORIES (255) adds a category named name under the smallest id
// 1-254 that no entry holds (deleted ones included); another id renames the
// live entry of that id. Then calls the change listeners. Returns 0 added or renamed (and
// 0 without any change for an add with an empty name); 1 no free id; -1 no
// live entry has the id, or the record could not be read or written (after
// an alert). Nothing is written when the result is not 0.
int set_category(int id, const std::string &name);

// Marks the entry of id deleted and moves every live item whose category
// has no live entry (those of id, and any strays) to 0, marked modified.
// Then calls the change listeners. The entry and the moves are written all
// or none (a process killed at any moment leaves the file as it was before
// or after). Returns 0, or -1 after an alert when the file could not be
// opened, read or written (nothing is written then).
int delete_category(int id);

// The name of the live entry of id; empty when there is none (also for 0,
// whose name "Others" the windows supply).
std::string category_name(int id);

// The number of live items of category id; 0 when the file cannot be opened.
int count_category_items(int id);
