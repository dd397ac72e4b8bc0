// own_arg_file.h - a hand-over read the way a program without libsoloexec
// may read it, for the test programs that stand for such programs: a
// reader of its own, apart from the library's, so that a fault of the
// library's reading never hides in both.
//
//   char block[4097], *words[100];
//   int argc = read_own_arg_file("finch", block, sizeof block, words);
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Reads /tmp/<name>.arg into block (size bytes, the last kept for a NUL)
// and points words (100 entries) at its words: at most 99, up to the first
// empty one, then a null entry. Returns their number; -1 when the file
// cannot be opened, -2 when nothing could be read from it.
inline int read_own_arg_file(const char *name, char *block, size_t size, char **words) {
    char path[300];
    snprintf(path, sizeof path, "/tmp/%s.arg", name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t n = read(fd, block, size - 1);
    close(fd);
    if (n <= 0) return -2;
    block[n] = '\0';
    int argc = 0;
    for (char *w = block; *w && w < block + n && argc < 99; w += strlen(w) + 1) words[argc++] = w;
    words[argc] = nullptr;
    return argc;
}
