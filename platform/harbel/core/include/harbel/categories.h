// categories.h - harbel categories text: the list of user categories as one text, kept by
// the to-do store in the categories record of ~/to-do.dat.
//
// Text syntax: one entry a line, each line
//
//   <id>,<modified>,<deleted>,<name>
//
// with the three numbers in decimal (0 to 255 each) and the name running to
// the end of the line. In the name a backslash is written "\\", a line feed
// "\n", a carriage return "\r" and a NUL byte "\0", so the text never holds
// a NUL (the record ends at one) and every name survives. The last line may
// lack its line feed. The empty text is the empty list.
//
// Example: "1,0,0,Business\n2,1,1,Personal\n"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CategoryEntry {
    uint8_t modified; // 1 when the entry changed since the last sync
    uint8_t deleted;  // 1 once the category is deleted; the entry stays
    uint8_t id;       // 1 to 254
    std::string name;
};

// The entries of text in text order. Lines that do not follow the syntax
// above (a missing field, a number out of range) are skipped. Returns the
// empty list for the empty text.
std::vector<CategoryEntry> categories_parse(const std::string &text);

// The text of list; categories_parse of it gives list back unchanged.
std::string categories_format(const std::vector<CategoryEntry> &list);

// Prepares a new entry: id 0 and an empty name (the caller sets both), not
// deleted, and modified (a new category is a change for the next sync).
void category_entry_init(CategoryEntry &entry);
