// bench.cpp - quillo_bench: times the folder operations on a big folder.
//   quillo_bench fill MESSAGES BYTES   writes $HOME/quillo/Inbox
//   quillo_bench index                 builds the index once (timed from outside)
//   quillo_bench run                   index, list, delete first and last, list
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <orglib/files.h>

#include "folders.h"

static double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

static int fill(int messages, long bytes) {
    std::string text;
    // 200 bytes of each share are set aside for the separator and headers. For 1000 messages and
    // 10000000 bytes, body is 9800, filled by 137 lines of 72 bytes (9864), so the folder's size
    // is only near the one asked for.
    long body = bytes / messages - 200;
    std::string line(71, 'x');
    line += '\n';
    for (int i = 0; i < messages; i++) {
        text += "From sender" + std::to_string(i) + "@example.org Mon Dec 21 10:00:00 2026\n";
        text += "From: Sender " + std::to_string(i) + " <sender@example.org>\n";
        text += "To: ann@example.org\nSubject: message number " + std::to_string(i) + "\n";
        text += "Date: Mon, 21 Dec 2026 10:00:00 +0000\n\n";
        for (long n = 0; n < body; n += line.size()) text += line;
        // An empty line closes each message, so the next "From " line stands apart from the text.
        text += '\n';
    }
    std::string path = folder_path("Inbox");
    return replace_file(path.c_str(), text.data(), text.size(), 0600, 0) == 0 ? 0 : 1;
}

static void report(const char *what, double ms) {
    printf("quillo %-34s %10.3f ms\n", what, ms);
}

// Needs an Inbox with at least two messages, as fill leaves it. The two deletes really change the
// folders, so a second run starts with two messages fewer and a longer Trash.
static int run() {
    auto t0 = std::chrono::steady_clock::now();
    if (write_index("Inbox") != 0) return 1;
    report("write_index (build the index)", ms_since(t0));

    FolderList list;
    t0 = std::chrono::steady_clock::now();
    if (load_folder_list("Inbox", &list) != 0) return 1;
    report("load_folder_list", ms_since(t0));
    size_t n = list.lines.size();

    t0 = std::chrono::steady_clock::now();
    if (move_message("Inbox", "Trash", list.offsets[0], message_end(list, 0)) != 0) return 1;
    report("delete the first message", ms_since(t0));

    // Taking out the first message shifted the offsets of all the others, so the list is read
    // again, outside the timing.
    load_folder_list("Inbox", &list);
    int last = (int)list.lines.size() - 1;
    t0 = std::chrono::steady_clock::now();
    if (move_message("Inbox", "Trash", list.offsets[last], message_end(list, last)) != 0) return 1;
    report("delete the last message", ms_since(t0));

    t0 = std::chrono::steady_clock::now();
    if (load_folder_list("Inbox", &list) != 0) return 1;
    report("load_folder_list after the deletes", ms_since(t0));
    printf("quillo messages listed: %zu before, %zu after\n", n, list.lines.size());
    // Also a check: with 1000 messages before, exactly 998 must be left, or the exit status is 1.
    return list.lines.size() + 2 == n ? 0 : 1;
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "fill") == 0) return fill(atoi(argv[2]), atol(argv[3]));
    if (argc == 2 && strcmp(argv[1], "index") == 0) return write_index("Inbox") == 0 ? 0 : 1;
    if (argc == 2 && strcmp(argv[1], "run") == 0) return run();
    fprintf(stderr, "usage: quillo_bench fill MESSAGES BYTES | index | run\n");
    return 2;
}
