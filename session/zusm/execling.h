/* execling.h - start a program detached from the session. */
#ifndef ZUSM_EXECLING_H
#define ZUSM_EXECLING_H

#include <sys/types.h>

/* Starts path with the argument vector path, first, second (a NULL argument
 * ends the vector early) as a grandchild that init inherits, so zusm never
 * waits for it.  Waits only for the intermediate child, which exits at once.
 * Returns 0 when the intermediate child was forked and collected, -1 when
 * fork failed.  A program that cannot be executed is reported by the
 * grandchild ("zusm: execling %s: %s") and does not change the result. */
int execling(const char *path, const char *first, const char *second);

#endif
