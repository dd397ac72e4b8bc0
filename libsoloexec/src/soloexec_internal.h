/*
 * soloexec_internal.h - what the parts of libsoloexec share.  Nothing here is
 * exported: the library is built with hidden visibility and only the calls
 * marked SOLOEXEC_PUBLIC reach the dynamic symbol table.
 */
#ifndef SOLOEXEC_INTERNAL_H
#define SOLOEXEC_INTERNAL_H

#include <stddef.h>
#include <sys/types.h>

#define SOLOEXEC_PUBLIC __attribute__((visibility("default")))

enum {
    /* An argument block, final NUL included; senders and receiver agree. */
    SOLOEXEC_BLOCK_MAX = 4096,
    /* Words a receiver hands to its callback: 99 plus the null entry. */
    SOLOEXEC_WORDS_MAX = 99,
    /* A program name is one path component. */
    SOLOEXEC_NAME_MAX = 255,
    /* One readlink() of a launch path reads at most this much. */
    SOLOEXEC_LINK_MAX = 1023,
    /* "/tmp/" + name + "." + "pid" or "arg" + NUL, rounded up. */
    SOLOEXEC_PATH_SIZE = 272,
};

/* message.cpp: the one place that writes the library's messages. */
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* "soloexec: FUNC: refusing PATH: not a regular file owned by this user" */
void say_refused(const char *func, const char *path);

/* names.cpp */
/* The part of path after its last '/', or the whole path. */
const char *path_tail(const char *path);
/* Reads one level of link into target (size SOLOEXEC_LINK_MAX + 1,
 * NUL-terminated).  0, or -1 with errno from readlink(). */
int link_target(const char *path, char *target);
/* Copies src into out, cut to size - 1 bytes. */
void copy_name(char *out, size_t size, const char *src);
/* Name of a path for comparison: 0 when path is a link (out := tail of its
 * target); -1 when it is not (out := tail of path, no message); -1 with a
 * message when path is missing or its link unreadable (out untouched). */
int readlink_basename(const char *path, char *out, size_t size);
/* out := "/tmp/" + program name of path + "." + ext.  Messages on a missing
 * path or unreadable link, then goes on with the path itself.  Always 0. */
int soloexec_filename(char *out, size_t size, const char *path, const char *ext);

/* ownfile.cpp */
/* Opens one of our files in the shared /tmp (flags O_RDONLY or O_WRONLY
 * [|O_CREAT]; mode 0666 before the umask).  Never follows a symbolic link
 * and refuses anything but a regular file owned by the effective user, so a
 * name planted by someone else is neither followed nor truncated.  Returns a
 * close-on-exec descriptor, or -1 with errno set; *refused is true when the
 * file was there but not ours.  Async-signal-safe. */
int open_own_file(const char *path, int flags, bool *refused);
/* Replaces the content of fd with len bytes at once: written over the old
 * content first and cut to length after, so a reader never finds the file
 * empty while a new content goes in.  0, or -1 with errno. */
int replace_content(int fd, const char *bytes, size_t len);

/* block.cpp */
/* What argv needs as an argument block. */
struct BlockNeeds {
    size_t words; /* words of argv */
    size_t bytes; /* block length, final NUL included */
    long empty;   /* index of its first empty word, -1: none */
};
/* Lays argv out as an argument block in buf (SOLOEXEC_BLOCK_MAX bytes).
 * Returns its length; -1 when argv holds more than SOLOEXEC_WORDS_MAX words,
 * the block would not fit, or a word is empty (a receiver's block ends at
 * the first empty word, so the words after it would be lost). */
long build_block(char *const *argv, char *buf, BlockNeeds *needs);
/* Splits len bytes of buf (buf[len] must be writable; it is set to NUL) into
 * at most SOLOEXEC_WORDS_MAX words, ending at the first empty word.  argv has
 * SOLOEXEC_WORDS_MAX + 1 entries and ends with a null entry.  Returns argc. */
int split_block(char *buf, size_t len, char **argv);

/* handover.cpp */
enum HandoverResult {
    HANDED_OVER = 0,
    /* Nothing was handed over: the block is too big or holds an empty
     * word, the arg file refused or not written, the pid may not be
     * signalled, or the instance does not catch SIGUSR1 (errno ENOTSUP)
     * or its /proc files do not tell whether it does (errno of the failed
     * read); it keeps running. */
    HANDOVER_FAILED = -1,
    /* The signal could not be delivered: the instance is gone. */
    HANDOVER_GONE = -2,
};
/* Writes argv's block to the arg file and sends SIGUSR1 to pid.  First it
 * waits while pid is young and does not catch SIGUSR1 yet (until it is
 * STARTUP_MS old); one that then does not catch it gets neither file nor
 * signal.  For one that catches it, it waits until the block before was
 * read (at most ACK_WAIT_MS), so no hand-over overwrites one not yet
 * read. */
int rearg_process(pid_t pid, char *const *argv);

/* launch.cpp */
/* In the child of run(): writes the pid file and executes path.  Reports a
 * failed step to the parent through report_fd (-1: none).  Returns -1 only
 * when it failed. */
int execonev(const char *path, char *const *argv, int report_fd);
/* Forks a child that calls execonev() and waits until it has executed the
 * program.  The child's pid; -1 when fork failed or the child could not
 * write the pid file (nothing started). */
int run(char *const *argv);

/* receive.cpp */
void soloexec_signal_handler(int sig);

#endif
