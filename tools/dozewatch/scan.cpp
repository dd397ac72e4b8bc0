// scan.cpp - watching the interrupt counters.
#include "scan.h"

#include <stdlib.h>
#include <string.h>

// Turns the interrupt table into one answer: did a watched counter change since the last scan?
// scan_interrupts takes the CPU count from the header and passes the other lines to scan_line,
// which parses the number, adds up the columns, applies the device filter and compares the sum
// with the one kept in ScanState.
bool is_autoprobe_line(const char *text) {
    static const char *const names[] = {"mouse", "keyboard", "vivazezez", "vr41xxtpanel", "serial"};
    for (const char *name : names)
        if (strstr(text, name)) return true;
    return false;
}

static bool blank(char c) {
    return c == ' ' || c == '\t';
}

static bool digit(char c) {
    return c >= '0' && c <= '9';
}

int count_cpu_columns(const char *header) {
    int n = 0;
    for (const char *p = header; *p;) {
        while (blank(*p)) p++;
        if (!*p || *p == '\n') break;
        // A single word without the prefix makes the whole line no header.
        if (strncmp(p, "CPU", 3) != 0) return 0;
        n++;
        while (*p && !blank(*p) && *p != '\n') p++;
    }
    return n;
}

// Reads "n:" at the start of a line (blanks before it, as the kernel
// right-aligns the numbers). Returns the text after the colon, or NULL.
static const char *irq_number(const char *line, int *irq) {
    const char *p = line;
    while (blank(*p)) p++;
    char *end;
    long n = strtol(p, &end, 10);
    // Rows labelled by name, such as "NMI:", end here.
    if (end == p || *end != ':') return nullptr;
    if (n < 0 || n >= IRQ_COUNT) return nullptr;
    *irq = (int)n;
    return end + 1;
}

bool scan_line(ScanState *st, const DozewatchSettings *s, const char *line, int ncpu) {
    int irq;
    const char *p = irq_number(line, &irq);
    if (!p) return false;
    unsigned long long sum = 0;
    int columns = 0;
    // With ncpu 2, "5: 10 20 3 x" sums to 30; the 3 is not a count.
    while (ncpu == 0 || columns < ncpu) {
        while (blank(*p)) p++;
        if (!digit(*p)) break;
        const char *q = p;
        unsigned long long v = 0;
        while (digit(*q)) v = v * 10 + (unsigned)(*q++ - '0');
        if (*q && !blank(*q) && *q != '\n') break; // a chip name such as "1-edge"
        sum += v;
        columns++;
        p = q;
    }
    if (columns == 0) return false;
    if (s->autoprobe ? !is_autoprobe_line(line) : !s->watched_irqs[irq]) return false;
    // Counts start at 0, so the first scan reports activity for any watched counter that is not
    // zero.
    if (sum == st->counts[irq]) return false;
    st->counts[irq] = sum;
    return true;
}

bool scan_interrupts(ScanState *st, const DozewatchSettings *s, FILE *f) {
    char *line = nullptr;
    size_t room = 0;
    int ncpu = -1;
    bool activity = false;
    while (getline(&line, &room, f) != -1) {
        // Only the first line can be the header; if it is not, ncpu becomes 0 and the line is
        // scanned as data.
        if (ncpu < 0) {
            ncpu = count_cpu_columns(line);
            if (ncpu > 0) continue;
        }
        // No early exit: each changed counter must be stored now, or the next scan would report it
        // again.
        if (scan_line(st, s, line, ncpu)) activity = true;
    }
    free(line);
    return activity;
}
