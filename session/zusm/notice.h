/* notice.h - the launch notice, a small black window naming what starts. */
#ifndef ZUSM_NOTICE_H
#define ZUSM_NOTICE_H

/* Shows text (copied: the caller keeps its own) in the notice window,
 * creating the window on first use, and flushes so the notice is on screen
 * before the launch goes on.  The notice hides 3000 ms after the earliest
 * showing that has not timed out yet. */
void show_notice(const char *text);

#endif
