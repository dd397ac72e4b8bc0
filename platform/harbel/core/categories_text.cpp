// categories_text.cpp - categories text: parse and format the category list.
#include "harbel/categories.h"

// Reads a decimal number 0-255 at *p ending at the next ','; advances past
// the comma. Returns false when the field is not such a number.
static bool read_number(const char *&p, const char *end, uint8_t *out) {
    unsigned v = 0;
    const char *start = p;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Testing after each digit keeps v at 2559 or less, so a long run of digits cannot wrap
        // around: "256" fails at the 6, where v is 25 * 10 + 6.
        if (v > 255) return false;
        p++;
    }
    // The comma is required after the last number too, so a line cut short such as "1,0" fails at
    // its second field.
    if (p == start || p == end || *p != ',') return false;
    p++;
    *out = static_cast<uint8_t>(v);
    return true;
}

static std::string unescape(const char *p, const char *end) {
    std::string s;
    for (; p < end; p++) {
        // A backslash that ends the name stands for itself; without the second test ++p would step
        // onto end.
        if (*p != '\\' || p + 1 == end) {
            s += *p;
            continue;
        }
        switch (*++p) {
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case '0': s += '\0'; break;
        case '\\': s += '\\'; break;
        default:
            s += '\\';
            s += *p;
            break;
        }
    }
    return s;
}

std::vector<CategoryEntry> categories_parse(const std::string &text) {
    std::vector<CategoryEntry> list;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        const char *p = text.data() + start;
        const char *end = text.data() + nl;
        CategoryEntry e;
        // Each call leaves p just past its comma, so the calls must follow the order of the text,
        // id first, not that of the struct. After the third, p is at the name, whose own commas
        // are plain bytes.
        if (read_number(p, end, &e.id) && read_number(p, end, &e.modified) &&
            read_number(p, end, &e.deleted)) {
            e.name = unescape(p, end);
            list.push_back(std::move(e));
        }
        start = nl + 1;
    }
    return list;
}

std::string categories_format(const std::vector<CategoryEntry> &list) {
    std::string text;
    for (const CategoryEntry &e : list) {
        text += std::to_string(e.id) + ',' + std::to_string(e.modified) + ',' +
                std::to_string(e.deleted) + ',';
        for (char c : e.name) {
            switch (c) {
            // Unless the backslash is doubled, a name holding a backslash and an n would come back
            // with a line feed.
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\0': text += "\\0"; break;
            default: text += c; break;
            }
        }
        text += '\n';
    }
    return text;
}

void category_entry_init(CategoryEntry &entry) {
    entry.modified = 1;
    entry.deleted = 0;
    entry.id = 0;
    entry.name.clear();
}
