// beam_send.cpp - placeholder until the OBEX sender lands.
#include "beam_send.h"

#include <cstdio>

void beam_file(const char *, const char *) { fputs("Couldn't connect\n", stderr); }
