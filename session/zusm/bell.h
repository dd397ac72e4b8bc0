/* bell.h - the click sound of the bar's buttons. */
#ifndef ZUSM_BELL_H
#define ZUSM_BELL_H

/* Sets the keyboard bell to 440 Hz for 5 ms (pitch and duration only) and
 * rings it at volume 100.  Opens the display when needed. */
void click_bell(void);

#endif
