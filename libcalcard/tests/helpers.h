// helpers.h - shared helpers of the libcalcard tests: parse text, dump trees to
// strings, collect the parser's messages.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calcard.h"

namespace calcard_test {

inline std::vector<std::string> &messages() {
    static std::vector<std::string> m;
    return m;
}

inline void collect_message(const char *text) {
    messages().push_back(text);
}

// The readable dump of every object of a list.
inline std::string dump(const vobject *list) {
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    for (const vobject *o = list; o; o = vobject_list_next(o)) vobject_print(f, o);
    fclose(f);
    std::string s(text, size);
    free(text);
    return s;
}

// Parses text with messages collected; the result's dump, or "NULL".
inline std::string parse_dump(const std::string &text) {
    messages().clear();
    vobject_set_error_handler(collect_message);
    vobject *list = vobject_parse_buffer(text.data(), text.size());
    std::string s = list ? dump(list) : "NULL";
    vobject_list_free(list);
    vobject_set_error_handler(nullptr);
    return s;
}

inline std::string write_mem(const vobject *obj) {
    size_t length = 0;
    char *text = vobject_write_mem(nullptr, &length, obj);
    std::string s = text ? std::string(text, length) : "NULL";
    free(text);
    return s;
}

inline std::string write_list_mem(const vobject *list) {
    size_t length = 0;
    char *text = vobject_list_write_mem(nullptr, &length, list);
    std::string s = text ? std::string(text, length) : "NULL";
    free(text);
    return s;
}

// Text lines joined with CR LF, each line ended by it.
inline std::string crlf(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines) s += l + "\r\n";
    return s;
}

inline std::string wide_text(const vobject *node) {
    char *t = wide_to_text(vobject_wide(node));
    std::string s = t ? t : "";
    free(t);
    return s;
}

} // namespace calcard_test
