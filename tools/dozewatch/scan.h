/*
 * scan.h - activity seen in the kernel's interrupt counters.
 *
 * A scan reads the counter table (the text of /proc/interrupts) and reports
 * activity when a watched counter differs from the one seen the scan before.
 */
#ifndef DOZEWATCH_SCAN_H
#define DOZEWATCH_SCAN_H

#include <stdio.h>

#include "settings.h"

struct scan_state {
    long counts[IRQ_COUNT]; /* last count seen per interrupt; 0 at start */
};

/* True when the text names one of the input devices that autoprobe
 * watches: "mouse", "keyboard", "vivazezez", "vr41xxtpanel", "serial". */
bool is_autoprobe_line(const char *text);

/* Considers one chunk of a line ("%d: %ld ..."): by device name with
 * autoprobe on, else by the watched numbers.  Remembers a changed count.
 * Returns true when it marks activity. */
bool scan_chunk(scan_state *st, const dozewatch_settings *s, const char *chunk);

/* Reads the whole table from f in chunks of at most 63 characters.
 * Returns true when any considered count changed. */
bool scan_interrupts(scan_state *st, const dozewatch_settings *s, FILE *f);

#endif
