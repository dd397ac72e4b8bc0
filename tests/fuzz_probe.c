// fuzz_probe.c - a small fuzz target for the test of tests/fuzz-run.sh:
// nested tests of the first bytes, so that a short run finds new inputs.
// With FUZZ_PROBE_ABORT in the environment every input aborts (a crash).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

static volatile int sink;

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (getenv("FUZZ_PROBE_ABORT")) abort();
    int depth = 0;
    for (size_t i = 0; i < size && i < 4; i++) {
        if (data[i] != "fuzz"[i]) break;
        depth++;
    }
    for (size_t i = 0; i < size; i++)
        if (data[i] < 0x20) sink += depth;
        else if (data[i] >= 0x80) sink -= depth;
    return 0;
}
