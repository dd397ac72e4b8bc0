/*
 * fuzz_parse.c - libFuzzer entry: arbitrary bytes into vobject_parse_buffer.
 */
#include <stddef.h>
#include <stdint.h>

#include "exercise.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    calcard_exercise(data, size);
    return 0;
}
