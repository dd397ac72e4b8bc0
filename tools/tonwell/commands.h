/*
 * commands.h - tonwell's one-line commands.
 */
#ifndef TONWELL_COMMANDS_H
#define TONWELL_COMMANDS_H

#include <stdio.h>

#include "tone.h"

#define TONWELL_VERSION "0.06"

struct TonwellSession {
    ToneState *tone;
    FILE *out;    /* echo, help, version, dumps to "-" */
    bool running; /* false once a quit command was read */
};

/* Runs one command line (leading white space already skipped; it may end
 * in LF).  Errors are reported through orglib's msg_error() and leave the
 * session running. */
void run_command(TonwellSession *s, const char *line);

/* The help text. */
void print_help(FILE *out);

#endif
