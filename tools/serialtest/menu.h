/*
 * menu.h - reading a menu choice.
 */
#ifndef SERIALTEST_MENU_H
#define SERIALTEST_MENU_H

#include <stdio.h>

/* Reads one character from in and discards the rest of its line (unless
 * the character is itself the line end).  Returns the character, or EOF at
 * the end of input. */
int read_choice(FILE *in);

#endif
