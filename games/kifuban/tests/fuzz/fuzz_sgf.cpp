// fuzz_sgf.cpp - libFuzzer entry: whatever bytes as a game file. A file that loads must
// load again, to the same game, after a save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string diff = reload_difference(std::string(reinterpret_cast<const char *>(data), size));
    if (!diff.empty()) {
        fprintf(stderr, "the saved game does not read back the same:\n");
        fwrite(diff.data(), 1, diff.size(), stderr);
        fputc('\n', stderr);
        abort();
    }
    return 0;
}
