/*
 * scan.h - activity seen in the kernel's interrupt counters.
 *
 * A scan reads the counter table (the text of /proc/interrupts) and reports
 * activity when a watched counter differs from the one seen the scan before.
 * A line holds one count per CPU, and the device's name at its end can lie
 * far to the right on a machine with several CPUs, so lines are read whole
 * and a counter is the sum of its CPU columns.
 */
#ifndef DOZEWATCH_SCAN_H
#define DOZEWATCH_SCAN_H

#include <stdio.h>

#include "settings.h"

struct ScanState {
    unsigned long long counts[IRQ_COUNT]; /* last sum seen per interrupt; 0 at start */
};

/* True when the text names one of the input devices that autoprobe
 * watches: "mouse", "keyboard", "vivazezez", "vr41xxtpanel", "serial". */
bool is_autoprobe_line(const char *text);

/* The number of CPU columns that the table's header line ("CPU0 CPU1 ...")
 * names; 0 when the line is no header. */
int count_cpu_columns(const char *header);

/* Considers one whole line ("n: count [count...] chip name"): by device
 * name anywhere in the line with autoprobe on, else by the watched numbers.
 * The counter is the sum of the counts that follow "n:", at most ncpu of
 * them (all that stand there when ncpu is 0). A changed counter is
 * remembered. Returns true when the line marks activity. */
bool scan_line(ScanState *st, const DozewatchSettings *s, const char *line, int ncpu);

/* Reads the whole table from f, line by line, its header included when it
 * has one. Returns true when any considered counter changed. */
bool scan_interrupts(ScanState *st, const DozewatchSettings *s, FILE *f);

#endif
