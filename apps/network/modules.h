// modules.h - the sync partner's module list ~/.vlb_modules.
//
// One record a line, four fields split by ':': a word of the partner's,
// the module name, the action digit (0 sync, 1 copy from the buffer, 2
// copy to the buffer, 3 none) and a heading flag (non-zero: a heading, not
// a module). Lines with more or fewer than three ':' are not records. The
// partner writes the file; this program only changes the action digit of
// a module, rewriting the whole file atomically.
#pragma once

#include <string>
#include <vector>

struct ModuleLine {
    std::string word;     // field 1, kept as it is
    std::string name;     // field 2
    long digit = 0;       // field 3
    bool heading = false; // field 4 non-zero
    size_t line = 0;      // the record's line in the file, from 0
};

// Splits one line (without its line feed) into a record. Returns 0, or -1
// when it does not hold exactly three ':'.
int parse_module_line(const std::string &text, ModuleLine &out);

// Reads the records of the file in file order. Returns 0, or -1 with errno
// when it cannot be read (rows then empty).
int read_module_list(const std::string &path, std::vector<ModuleLine> &rows);

// The untranslated list text of an action digit ("Sync", "<--", "-->",
// "none"), "" outside 0-3; and the pop-up item that sets it.
const char *module_action_text(long digit);
const char *module_action_item(int digit);

// Sets the action of the record that row came from to digit (0-3): that
// line becomes "word:name:<digit>:0", every other byte of the file stays.
// The file is replaced through a temporary file and a rename, keeping its
// mode; a symbolic link is followed. Returns 0; -1 with errno when the file
// cannot be read or written (ENOENT too when it is gone), or ESTALE when
// the line no longer holds that record (the partner rewrote the file).
int set_module_action(const std::string &path, const ModuleLine &row, int digit);
