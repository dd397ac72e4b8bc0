// todo_bench.cpp - fills ~/to-do.dat with N items and lists it for
// bench/todolist.sh.
//
// Usage: todo_bench fill N      N items, every tenth a tombstone
//        todo_bench once        one list_items with the settings of ~/.to-do
//                               (the work of one process start, timed from
//                               outside like the peer); prints the count
//        todo_bench summaries   the same with list_summaries, the listing
//                               the to-do window reads
//        todo_bench print       the listing itself, to compare two builds
//        todo_bench vtodos N FILE  writes a calendar of N VTODOs to FILE
//        todo_bench list ROUNDS list_items in every sort order and filter,
//                               inside one process: "<what> <microseconds
//                               per record>" lines
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "settings.h"
#include "store.h"

static int fill(int n) {
    DB *db = open_store_for_writing();
    if (!db) return 1;
    srand(12345);
    // Dates spread around now, so that the due filter has work to do.
    time_t now = time(nullptr);
    static const char *words[] = {"call", "buy", "fix", "write", "read", "send", "pay", "book"};
    for (int i = 1; i <= n; i++) {
        TodoItem it;
        it.category = rand() % 8;
        it.priority = 1 + rand() % 5;
        it.due = rand() % 3 ? now - 20 * 86400 + rand() % (40 * 86400) : 0;
        it.completed = rand() % 4 ? 0 : now - rand() % (40 * 86400);
        it.summary = std::string(words[rand() % 8]) + " item " + std::to_string(rand());
        it.note = rand() % 2 ? "a longer note about the item" : "";
        uint8_t flags = RECORD_MODIFIED | (i % 10 == 0 ? RECORD_DELETED : 0);
        if (put_record(db, 1000000000 + i, encode_item_value(it, flags)) < 0) return 1;
    }
    return close_store_after_write(db) < 0;
}

static int list(int rounds) {
    struct Run {
        const char *sort, *completed, *only_due;
        int filter;
    } runs[] = {
        {"none", "1", "0", ALL_CATEGORIES},
        {"i_order", "1", "0", ALL_CATEGORIES},
        {"priority", "1", "0", ALL_CATEGORIES},
        {"due", "1", "0", ALL_CATEGORIES},
        {"completed", "1", "0", ALL_CATEGORIES},
        {"summary", "1", "0", ALL_CATEGORIES},
        {"priority", "0", "0", ALL_CATEGORIES},
        {"priority", "1", "1", ALL_CATEGORIES},
        {"priority", "1", "0", 3},
    };
    size_t records = 0;
    {
        DB *db = open_store_for_reading();
        if (!db) return 1;
        DBT k, v;
        for (int r = db->seq(db, &k, &v, R_FIRST); r == 0; r = db->seq(db, &k, &v, R_NEXT))
            records++;
        close_store(db);
    }
    for (const Run &r : runs) {
        settings_save(
            todo_settings_path(),
            {{"sort", r.sort}, {"show_completed", r.completed}, {"show_only_due", r.only_due}});
        size_t listed = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; i++) {
            SettingsMap m;
            listed = list_items(r.filter, m).size();
        }
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                        .count();
        printf("list sort=%-9s completed=%s only_due=%s filter=%-3d listed=%-6zu %8.3f us/record\n",
               r.sort, r.completed, r.only_due, r.filter, listed, us / rounds / records);
    }
    // The list window reads every row it draws by key, opening the file
    // each time.
    const int reads = 200;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; i++)
        read_item(1000000000 + 1 + static_cast<int32_t>((uint64_t)i * (records - 1) / reads));
    double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    printf("read_item by key (opens the file each time)                    %8.3f us/read\n",
           us / reads);
    return 0;
}

static int once(bool print) {
    SettingsMap m;
    std::vector<TodoItem> items = list_items(ALL_CATEGORIES, m);
    if (!print) {
        printf("%zu\n", items.size());
        return 0;
    }
    for (const TodoItem &it : items)
        printf("%d %d %d %lld %lld [%s] [%s] [%s]\n", it.key, it.category, it.priority,
               (long long)it.due, (long long)it.completed, it.note.c_str(), it.extra.c_str(),
               it.summary.c_str());
    return 0;
}

// A calendar of n to-dos as a desktop program writes one.
static int vtodos(int n, const char *path) {
    FILE *f = fopen(path, "w");
    if (!f) return 1;
    fputs("BEGIN:VCALENDAR\r\nVERSION:1.0\r\n", f);
    for (int i = 0; i < n; i++)
        fprintf(f,
                "BEGIN:VTODO\r\nDUE:20270%d%02d\r\nSTATUS:NEEDS-ACTION\r\n"
                "DESCRIPTION;QUOTED-PRINTABLE:item %d to do\r\nPRIORITY:%d\r\nEND:VTODO\r\n",
                1 + i % 9, 1 + i % 28, i, 1 + i % 5);
    fputs("END:VCALENDAR\r\n", f);
    return fclose(f) != 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && !strcmp(argv[1], "fill")) return fill(atoi(argv[2]));
    if (argc == 2 && !strcmp(argv[1], "once")) return once(false);
    if (argc == 2 && !strcmp(argv[1], "print")) return once(true);
    if (argc == 3 && !strcmp(argv[1], "list")) return list(atoi(argv[2]));
    if (argc == 2 && !strcmp(argv[1], "summaries")) {
        SettingsMap m;
        printf("%zu\n", list_summaries(ALL_CATEGORIES, m).size());
        return 0;
    }
    if (argc == 4 && !strcmp(argv[1], "vtodos")) return vtodos(atoi(argv[2]), argv[3]);
    fprintf(stderr, "Usage: todo_bench fill N | once | summaries | print | list ROUNDS | "
                    "vtodos N FILE\n");
    return 2;
}
