/* main.cpp - soloexec - start a program unless it already runs, else hand it the
 * command line; with --rerun only hand it over. */
#include "soloexec.h"

#include <orglib/msg.h>

#include <strings.h>
#include <sys/stat.h>

/* The one line the tool writes: "soloexec: COMMAND: " and the reason errno
 * holds from the failed step (the library's own messages have come before
 * it). */
static int report(const char *command) {
    msg_perror("%s", command);
    return 1;
}

int main(int argc, char **argv) {
    struct stat st;

    msg_name("soloexec");
    if (argc >= 3 && strcasecmp(argv[1], "--rerun") == 0) {
        char **command = argv + 2;
        if (stat(command[0], &st) < 0) return report(command[0]);
        /* Never starts a program that does not run. */
        if (rerun(command) == -1) return report(command[0]);
        return 0;
    }
    if (argc < 2) {
        msg_plain("Usage: soloexec [--rerun] COMMAND [ARG]...");
        return 1;
    }
    char **command = argv + 1;
    if (stat(command[0], &st) < 0) return report(command[0]);
    /* A pid, or 0 when another launcher is busy with the program; a child
     * that fails after the fork is not waited for. */
    if (rerun_or_run(command) == -1) return report(command[0]);
    return 0;
}
