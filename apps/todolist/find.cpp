// The --find command's search.
#include "find.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "record.h"

int find_items(const char *text, FILE *out) {
    std::string path = data_file_path();
    DB *db = open_store_for_reading();
    if (!db) {
        fprintf(stderr, "Error opening %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    DBT k, v;
    for (int r = db->seq(db, &k, &v, R_FIRST); r == 0; r = db->seq(db, &k, &v, R_NEXT)) {
        int32_t key;
        if (!decode_key(k, &key) || key <= 0) continue;
        uint8_t flags;
        TodoItem item = decode_item_value(key, v.data, v.size, &flags);
        if (flags & RECORD_DELETED) continue;
        if ((item.extra + item.summary).find(text) == std::string::npos) continue;
        // The first line of the summary, as the device's "%50[^\n]" took it.
        std::string line = item.summary.substr(0, item.summary.find('\n')).substr(0, 50);
        fprintf(out, "%ld %s\n", static_cast<long>(key), line.c_str());
    }
    db->close(db);
    return 0;
}
