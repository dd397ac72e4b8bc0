// Watching the interrupt counters.
#include "scan.h"

#include <string.h>

bool is_autoprobe_line(const char *text) {
    static const char *const names[] = {"mouse", "keyboard", "vivazezez", "vr41xxtpanel", "serial"};
    for (const char *name : names)
        if (strstr(text, name)) return true;
    return false;
}

bool scan_chunk(scan_state *st, const dozewatch_settings *s, const char *chunk) {
    int irq;
    long count;
    if (sscanf(chunk, "%d: %ld", &irq, &count) != 2) return false;
    if (irq < 0 || irq >= IRQ_COUNT) return false;
    if (s->autoprobe ? !is_autoprobe_line(chunk) : !s->watched_irqs[irq]) return false;
    if (count == st->counts[irq]) return false;
    st->counts[irq] = count;
    return true;
}

bool scan_interrupts(scan_state *st, const dozewatch_settings *s, FILE *f) {
    char chunk[64]; // a chunk holds at most 63 characters
    bool activity = false;
    while (fgets(chunk, sizeof chunk, f))
        if (scan_chunk(st, s, chunk)) activity = true;
    return activity;
}
