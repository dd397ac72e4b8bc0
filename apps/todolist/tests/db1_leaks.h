// db1_leaks.h - suppresses the leaks of the DB 1 library itself in the one
// test program that includes it (from one file only): when close cannot
// write its pages it returns without freeing its buffers, and a get or walk
// of a record larger than a page hands it back in a buffer never freed.
// Programs whose tests meet neither leave it out, so that a handle the
// store forgets to close is still found.
#pragma once

extern "C" const char *__lsan_default_suppressions() {
    return "leak:libdb.so.2\n";
}
