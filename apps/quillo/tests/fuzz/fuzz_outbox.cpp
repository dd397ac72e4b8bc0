// fuzz_outbox.cpp - libFuzzer target: whatever bytes an Outbox holds, the sender's first
// message is the first message of the folder's index, and moving it to
// Sent after a delivery takes exactly that one listed message along.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <orglib/files.h>

#include "folders.h"
#include "smtp.h"

static std::string home;

static void remove_home() {
    if (home.empty()) return;
    for (const char *name : {"Outbox", "Outbox.index", "Sent", "Sent.index", ".lock"})
        unlink((home + "/quillo/" + name).c_str());
    rmdir((home + "/quillo").c_str());
    rmdir(home.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillo-fuzz-XXXXXX";
    if (!mkdtemp(&templ[0])) abort();
    home = templ;
    if (mkdir((home + "/quillo").c_str(), 0700) < 0) abort();
    setenv("HOME", home.c_str(), 1);
    atexit(remove_home);
    return 0;
}

static int listed(const char *name) {
    FolderList list;
    if (write_index(name) != 0 || load_folder_list(name, &list) != 0) abort();
    return (int)list.lines.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string outbox = folder_path("Outbox");
    if (replace_file(outbox.c_str(), data, size, 0600, 0) < 0) abort();
    unlink(folder_path("Sent").c_str());
    if (write_index("Outbox") != 0) abort();
    FolderList list;
    if (load_folder_list("Outbox", &list) != 0) abort();

    OutboxMessage m;
    int found = first_outbox_message(outbox.c_str(), &m);
    if (found < 0 || (found == 1) != !list.lines.empty()) abort();
    if (found == 0) return 0;
    if (m.start != list.offsets[0] || m.end != message_end(list, 0)) abort();
    std::vector<std::string> lines;
    if (read_message("Outbox", m.start, m.end, &lines) != 0) abort();

    if (move_message("Outbox", "Sent", m.start, m.end) != 0) abort();
    if (listed("Outbox") != (int)list.lines.size() - 1 || listed("Sent") != 1) abort();
    return 0;
}
