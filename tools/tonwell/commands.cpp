// commands.cpp - the commands of tonwell.
#include "commands.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include <orglib/msg.h>

// Carries out one command line on a session, choosing by the first character alone, so q and quit
// are the same and a leading digit starts a tone. The handlers share the session's ToneState: a
// tone line fills its output buffer and sets playing, after which the caller's loop writes the
// blocks with playout(). Pausing and ending a tone write blocks from here as well. A playing tone
// is brought to its stopping point before its wave is replaced or silenced.
void print_help(FILE *out) {
    static const char *const lines[] = {
        "Commands:",
        "  <base frequency>:<integer percentage volume of first harmonic>:<etc>",
        "  d <filename>    : dump wave to file <filename>",
        "  echo <string>   : echo a string to stdout",
        "  help            : this help",
        "  quit            : end the program",
        "  silence         : turn off sound",
        "  version         : display version information",
        "  #comments       : add a comment (try #!/usr/local/bin/tonwell on first line)",
    };
    for (const char *l : lines) fprintf(out, "%s\n", l);
    fprintf(out,
            "Example: tone A (440Hz), with a 50%% 1st harmonic as well as a 2nd, 3rd and 5th\n");
    fprintf(out, "%s\n", "  440:50:40:20::10");
}

static bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The text after the command word and the blanks that follow it.
static const char *argument(const char *line) {
    const char *p = line;
    while (*p && *p != '\n' && !blank(*p)) p++;
    while (blank(*p)) p++;
    return p;
}

static size_t until_end(const char *p) {
    return strcspn(p, "\n");
}

static void tone_line(TonwellSession *s, const char *line) {
    ToneState *t = s->tone;
    if (t->playing) finish_period(t);
    if (parse_tone(t, line) != 0) return; // no tone plays; the last good wave stays for a dump
    fill_output(t);
    t->playing = true;
}

static void dump(TonwellSession *s, const char *line) {
    // Skips just the letter, not the word: "dump x" names the file "ump x".
    const char *p = line + 1;
    if (blank(*p))
        while (blank(*p)) p++;
    size_t n = until_end(p);
    if (n == 0 || (n == 1 && *p == '-')) {
        dumpwave(s->tone, s->out);
        return;
    }
    char *name = strndup(p, n);
    if (!name) abort();
    FILE *f = fopen(name, "w");
    free(name);
    if (!f) {
        msg_perror("dumpwave(): Can not open file");
        return;
    }
    dumpwave(s->tone, f);
    // Buffered output may leave the process only here, so a full disk can show up first at this
    // call.
    if (fclose(f) != 0) msg_perror("dumpwave(): Can not write file");
}

static void pause_command(TonwellSession *s, const char *line) {
    const char *p = argument(line);
    char *end;
    errno = 0;
    // Hundredths of a second; a missing number counts as 0 and is refused below.
    long n = isdigit((unsigned char)*p) || *p == '-' || *p == '+' ? strtol(p, &end, 10) : 0;
    if (n <= 0) {
        msg_error("Pause not specified correctly\n");
        return;
    }
    // A day and more of pause is as good as for ever; the cap keeps the
    // block count below overflow.
    if (n > 100000000) n = 100000000;
    ToneState *t = s->tone;
    if (t->playing) {
        if (t->length <= 0) {
            msg_error("Eh, wave is zero ?\n");
            return;
        }
        // The blocking writes keep the time: 50 at 48000 Hz with 8192-byte blocks is 5.86, rounded
        // down to 5 blocks. A failed write clears playing and ends the wait.
        for (long b = pause_blocks(t, n); b > 0 && t->playing; b--) playout(t);
        return;
    }
    timespec ts = {n / 100, (n % 100) * 10000000L};
    // An interrupted sleep leaves the remaining time in ts, so the pause resumes rather than
    // starting over.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

static void unknown(const char *line) {
    std::string shown;
    for (const char *p = line; *p && *p != '\n'; p++) {
        // isprint() needs a non-negative value, and %02x would print a sign-extended char as
        // ffffffe9 instead of e9.
        unsigned char c = (unsigned char)*p;
        if (isprint(c)) {
            shown += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "[%02x]", c);
            shown += hex;
        }
    }
    msg_error("Unknown command <%s>\n", shown.c_str());
}

void run_command(TonwellSession *s, const char *line) {
    char c = line[0];
    if (c == '#' || c == '\0' || c == '\n') return;
    if (isdigit((unsigned char)c)) {
        tone_line(s, line);
        return;
    }
    switch (c) {
    case 'b':
    case 'B':
    case 'q':
    case 'Q':
    case 'x':
    case 'X':
        msg_error("bye\n");
        s->running = false;
        break;
    case 'd':
    case 'D': dump(s, line); break;
    case 'e':
    case 'E': {
        const char *p = argument(line);
        fwrite(p, 1, until_end(p), s->out);
        fputc('\n', s->out);
        break;
    }
    case 'h':
    case 'H': print_help(s->out); break;
    case 'p':
    case 'P': pause_command(s, line); break;
    case 's':
    case 'S':
        if (s->tone->playing) finish_period(s->tone);
        break;
    case 'c':
        msg_error("Tonwell " TONWELL_VERSION
                  ", a command-line harmonic tone generator; no warranty.\n");
        break;
    case 'v': fprintf(s->out, "Tonwell: CLI tone generator version %s\n", TONWELL_VERSION); break;
    default: unknown(line); break;
    }
}
