// interrupts.cpp - the one place that touches /proc/interrupts.
#include "interrupts.h"

FILE *open_interrupts(void) {
    return fopen(INTERRUPTS_PATH, "r");
}
