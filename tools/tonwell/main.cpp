/* main.cpp - tonwell - plays steady tones of a fundamental and chosen harmonics on
 * /dev/dsp, driven by one-line commands on standard input or from a file.
 *
 * Usage: tonwell [file]
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <orglib/msg.h>

#include "commands.h"
#include "dsp.h"
#include "linebuf.h"
#include "tone.h"

// The loop writes one block per round while a tone plays; the blocking
// write is the clock.  Standard input is only polled then, never made
// non-blocking: that flag belongs to the open file, which the shell shares.
static void command_loop(TonwellSession *s) {
    ToneState *t = s->tone;
    LineBuffer in = {};
    char line[LINEBUF_LINE];
    bool at_end = false;
    while (s->running) {
        if (t->playing) playout(t);

        size_t room;
        char *space = linebuf_space(&in, &room);
        pollfd p = {STDIN_FILENO, POLLIN, 0};
        int ready = room > 0 ? poll(&p, 1, t->playing ? 0 : -1) : 0;
        if (ready < 0 && errno != EINTR) {
            msg_perror("do(): Error on reading input");
            break;
        }
        if (ready > 0) {
            ssize_t n = read(STDIN_FILENO, space, room);
            if (n > 0) {
                linebuf_added(&in, (size_t)n);
            } else if (n == 0) {
                at_end = true;
            } else if (errno != EINTR && errno != EAGAIN) {
                msg_perror("do(): Error on reading input");
                break;
            }
        }

        while (linebuf_take(&in, line)) run_command(s, line);
        if (at_end) {
            if (linebuf_take_last(&in, line)) run_command(s, line);
            break;
        }
        if (linebuf_drop_long(&in)) msg_error("Input line too long\n");
    }
    finish_period(t);
}

int main(int argc, char **argv) {
    msg_name(nullptr); // the messages are plain lines
    if (argc > 1 && argv[1][0] != '-') {
        int fd = open(argv[1], O_RDONLY);
        if (fd < 0) {
            msg_perror("Can not open file");
            return 1;
        }
        if (dup2(fd, STDIN_FILENO) < 0) {
            msg_perror("Can not dup2 input file descriptor");
            return 1;
        }
        close(fd);
    }
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
        printf("CLI harmonic generator version %s. Type help for help\n", TONWELL_VERSION);

    // Without a usable audio device nothing can be played: the status says
    // so to a script that runs tonwell.
    int rate, block_size;
    int dsp = initdsp(&rate, &block_size);
    if (dsp < 0) return 1;
    ToneState tone;
    if (tone_init(&tone, dsp, rate, block_size) != 0) {
        closedsp(dsp);
        return 1;
    }
    TonwellSession s = {&tone, stdout, true};
    command_loop(&s);
    tone_free(&tone);
    closedsp(dsp);
    return 0;
}
