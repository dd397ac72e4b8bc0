// modules.cpp - reading and changing the module list.
#include "modules.h"

#include <orglib/files.h>
#include <orglib/i18n.h>

#include <cerrno>
#include <cstdlib>

// Turns the text of the module list into records and writes a changed action back.
// read_module_list() splits the file, keeps the lines that parse_module_line() accepts and notes
// where they stood. set_module_action() uses that position to find the line again in a fresh read,
// so a row is a reference into the file that goes stale when the file changes underneath.
int parse_module_line(const std::string &text, ModuleLine &out) {
    size_t c1 = text.find(':');
    if (c1 == std::string::npos) return -1;
    size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string::npos) return -1;
    size_t c3 = text.find(':', c2 + 1);
    if (c3 == std::string::npos || text.find(':', c3 + 1) != std::string::npos) return -1;
    // out is untouched up to here, so a rejected line leaves it alone. "w:Mail:2:0" gives word
    // "w", name "Mail", digit 2 and no heading; a number field without digits reads as 0.
    out.word = text.substr(0, c1);
    out.name = text.substr(c1 + 1, c2 - c1 - 1);
    out.digit = strtol(text.substr(c2 + 1, c3 - c2 - 1).c_str(), nullptr, 10);
    out.heading = strtol(text.substr(c3 + 1).c_str(), nullptr, 10) != 0;
    return 0;
}

// The file's lines without their line feeds; a last line without one counts.
static std::vector<std::string> split_lines(const std::string &data, bool &last_nl) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back(data.substr(pos));
            break;
        }
        lines.push_back(data.substr(pos, nl - pos));
        pos = nl + 1;
    }
    // "a\nb" and "a\nb\n" both give two lines; last_nl tells them apart so that a rewrite can
    // restore the ending.
    last_nl = data.empty() || data.back() == '\n';
    return lines;
}

int read_module_list(const std::string &path, std::vector<ModuleLine> &rows) {
    rows.clear();
    std::string data;
    if (read_file(path.c_str(), data) != 0) return -1;
    bool last_nl;
    std::vector<std::string> lines = split_lines(data, last_nl);
    for (size_t i = 0; i < lines.size(); i++) {
        ModuleLine m;
        if (parse_module_line(lines[i], m) != 0) continue;
        // i also counts the lines skipped above: a record after one unusable line gets 1, its true
        // place in the file.
        m.line = i;
        rows.push_back(m);
    }
    return 0;
}

const char *module_action_text(long digit) {
    // Marked for the catalogue; the dialog translates them.
    static const char *const texts[4] = {N_("Sync"), N_("<--"), N_("-->"), N_("none")};
    return digit >= 0 && digit <= 3 ? texts[digit] : "";
}

const char *module_action_item(int digit) {
    static const char *const items[4] = {N_("Synchronizing"), N_("Copy from buffer"),
                                         N_("Copy to buffer"), N_("No action")};
    return digit >= 0 && digit <= 3 ? items[digit] : "";
}

int set_module_action(const std::string &path, const ModuleLine &row, int digit) {
    if (digit < 0 || digit > 3) {
        errno = EINVAL;
        return -1;
    }
    std::string data;
    if (read_file(path.c_str(), data) != 0) return -1;
    bool last_nl;
    std::vector<std::string> lines = split_lines(data, last_nl);
    ModuleLine now;
    // The old digit is not compared, so an action changed in the meantime is overwritten, while a
    // different record on that line is refused.
    if (row.line >= lines.size() || parse_module_line(lines[row.line], now) != 0 ||
        now.word != row.word || now.name != row.name || now.heading) {
        errno = ESTALE;
        return -1;
    }
    lines[row.line] = row.word + ":" + row.name + ":" + std::to_string(digit) + ":0";
    std::string out;
    for (size_t i = 0; i < lines.size(); i++) {
        out += lines[i];
        // The rewritten record always ends its line; others keep theirs.
        if (i + 1 < lines.size() || last_nl || i == row.line) out += '\n';
    }
    return replace_file(path.c_str(), out.data(), out.size(), 0644,
                        REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK);
}
