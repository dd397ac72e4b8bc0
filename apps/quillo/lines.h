// lines.h - whole lines of a file with the offset each one starts at.
// Folder lines may be of any length: reading them in fixed pieces would
// let the tail of a long body line that happens to begin with "From " pass
// for a message separator.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sys/types.h>

struct LineReader {
    FILE *f;
    char *line = nullptr; // the current line with its newline, NUL-ended
    size_t cap = 0;
    ssize_t len = 0; // its length
    long start = 0;  // offset of its first byte
    long end = 0;    // offset after its last byte

    explicit LineReader(FILE *file, long at = 0) : f(file), end(at) {}
    ~LineReader() { free(line); }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Reads the next line. Returns false at the end of the file.
    bool next() {
        len = getline(&line, &cap, f);
        if (len < 0) return false;
        start = end;
        end += len;
        return true;
    }
    bool begins(const char *prefix) const {
        for (ssize_t i = 0; prefix[i]; i++)
            if (i >= len || line[i] != prefix[i]) return false;
        return true;
    }
    // The line is empty: a lone newline (or "\r\n", as some servers send).
    bool empty() const {
        return (len == 1 && line[0] == '\n') || (len == 2 && line[0] == '\r' && line[1] == '\n');
    }
};
