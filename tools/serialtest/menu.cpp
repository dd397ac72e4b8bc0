// menu.cpp - menu input of serialtest.
#include "menu.h"

// Consumes a whole line per choice, so extra characters cannot answer the next menu.
int read_choice(FILE *in) {
    int c = getc(in);
    if (c == EOF || c == '\n') return c;
    int rest;
    do rest = getc(in);
    while (rest != EOF && rest != '\n');
    return c;
}
