// find.cpp - the --find command's search.
#include "find.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <orglib/msg.h>

#include "record.h"

// Walks the store under a reader's lock and prints the items that match. Records drop out in turn
// for an unusable key, the deleted flag or a missing match. Extra and summary are searched as one
// joined string, so a match may span both. Damage found by walk_store does not change the result
// 0.
int find_items(const char *text, FILE *out) {
    std::string path = data_file_path();
    DB *db = open_store_for_reading();
    if (!db) {
        msg_error("Error opening %s: %s", path.c_str(), store_error_text(errno));
        return 1;
    }
    walk_store(db, [&](const DBT &k, const DBT &v) {
        int32_t key;
        if (!decode_key(k, &key) || key <= 0) return;
        uint8_t flags;
        TodoItem item = decode_item_value(key, v.data, v.size, &flags);
        if (flags & RECORD_DELETED) return;
        if ((item.extra + item.summary).find(text) == std::string::npos) return;
        // The first line of the summary, as the device's "%50[^\n]" took it.
        std::string line = item.summary.substr(0, item.summary.find('\n')).substr(0, 50);
        fprintf(out, "%ld %s\n", static_cast<long>(key), line.c_str());
    });
    close_store(db);
    return 0;
}
