/* handover.cpp - handing a command line to a running instance. */
#include "soloexec_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

int rearg_process(pid_t pid, char *const *argv, bool *too_long) {
    char path[SOLOEXEC_PATH_SIZE];
    char block[SOLOEXEC_BLOCK_MAX];
    size_t words, bytes;
    bool refused;

    if (too_long) *too_long = false;
    soloexec_filename(path, sizeof path, argv[0], "arg");

    /* kill(0) and kill(-1) reach whole process groups, and init is never
     * one of our instances: a pid file saying so is not believed. */
    if (pid <= 1) {
        say("soloexec: rearg_process: refusing to signal pid %d\n", (int)pid);
        errno = EPERM;
        return -1;
    }
    long len = build_block(argv, block, &words, &bytes);
    if (len < 0) {
        if (words > SOLOEXEC_WORDS_MAX)
            say("soloexec: rearg_process: %s: %zu words, at most %d\n", path, words,
                (int)SOLOEXEC_WORDS_MAX);
        else
            say("soloexec: rearg_process: %s: %zu bytes, at most %d\n", path, bytes,
                (int)SOLOEXEC_BLOCK_MAX);
        if (too_long) *too_long = true;
        errno = E2BIG;
        return -1;
    }

    int fd = open_own_file(path, O_WRONLY | O_CREAT, &refused);
    if (fd < 0) {
        if (refused)
            say_refused("rearg_process", path);
        else
            say("soloexec: rearg_process fopen %s: %s.\n", path, strerror(errno));
        return -1;
    }
    if (replace_content(fd, block, (size_t)len) < 0) {
        say("soloexec: rearg_process fwrite %s: %s.\n", path, strerror(errno));
        close(fd);
        return -1;
    }
    close(fd);
    return kill(pid, SIGUSR1) == 0 ? 0 : -1;
}
