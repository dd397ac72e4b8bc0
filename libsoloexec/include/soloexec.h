/*
 * soloexec.h - at most one running instance per program.
 *
 * A launcher starts a program through rerun_or_run(); when an instance of the
 * same program name already runs, the new command line is handed to it
 * instead: the words go to /tmp/<name>.arg (NUL-terminated words, one extra
 * NUL, at most 4096 bytes, at most 99 words) and the instance gets SIGUSR1.
 * The program name is the last path component of argv[0] after following one
 * symbolic link.  The running instance's pid is in /tmp/<name>.pid ("%d\n"),
 * written by the child just before it execs.
 *
 * A receiving program registers its argument callback with
 * soloexec_callback().  The SIGUSR1 handler only reads the hand-over into a
 * queue; the callback runs later, from the program's main loop, when it calls
 * soloexec_dispatch() (a toolkit loop watches soloexec_fd() for that, e.g.
 * Fl::add_fd(soloexec_fd(), FL_READ, cb, 0) with cb calling
 * soloexec_dispatch()).
 *
 * The pid and arg files are never followed through a symbolic link, and one
 * that is not a regular file owned by the caller is refused with a message.
 * A command line of more than 99 words, a block over 4096 bytes or an empty
 * word (the receiver's block ends at the first one) is refused by the
 * sender, never cut.  Every message goes to standard error and starts
 * with "soloexec: ".  The library's descriptors are close-on-exec.  All
 * calls are for a single-threaded process.
 */
#ifndef SOLOEXEC_H
#define SOLOEXEC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Called once from soloexec_callback() with the program's own arguments and
 * once per hand-over from soloexec_dispatch().  argv is NULL-terminated and
 * valid only during the call.  The result is ignored. */
typedef int (*soloexec_arg_callback)(int argc, char **argv, void *data);

/* Hands argv over to the running instance of argv[0]'s program, or starts it
 * when none runs.  argv[0] is a path, never searched in PATH.
 * Returns the pid that got the hand-over or of the started child; 0 when
 * another launcher is busy with the same program (plain start only); -1 when
 * neither worked, errno telling the failed step.  A command line that
 * cannot be handed over (E2BIG too big, EINVAL an empty word), or a pid or
 * arg file that is refused or cannot be written, gives -1 and starts no
 * second instance.
 *
 * The check and the start are one step under the pid file's lock: it is
 * held until the child has written the pid file and executed the program,
 * so of many launchers started at once exactly one starts the program and
 * the others hand over to it.  A hand-over to an instance that catches
 * SIGUSR1 marks the arg file unread (its owner's execute bit and an access
 * time of 0); the library's handler clears the bit, a program that reads
 * the file in a handler of its own sets the access time, and the next
 * hand-over waits, under the lock, until either happened (at most 10
 * seconds), so none overwrites another that was not yet read.
 *
 * The started child gets the caller's signal mask and dispositions, as a
 * plain fork and exec would give.  A hand-over to an instance that is young
 * (under 5 seconds) and does not catch SIGUSR1 yet waits until it does or
 * is no longer young.  A program that handles SIGUSR1 (through
 * soloexec_callback() or a handler of its own) then gets the signal.  One
 * that does not catch it takes no command lines and is never ended by a
 * hand-over: it is sent nothing, no arg file is written, nothing new
 * starts, a message says so and the result is -1 with errno ENOTSUP.
 * When /proc/<pid>/status (or stat) cannot be read, what the instance does
 * with SIGUSR1 is unknown: it is treated alike, but the message says so
 * and errno is that of the failed read (EACCES, ENODATA for no content).
 * The child is not waited for once it runs (callers ignore SIGCHLD or reap
 * it).  A child that cannot write its pid file writes a message and exits
 * with 1, and the result is -1; one that cannot exec writes a message and
 * exits with 1 after its pid was returned. */
int rerun_or_run(char **argv);

/* Hands argv over to a running instance only; never starts a program.
 * With arguments (argv[1] set) it waits for the pid file's lock; without,
 * it does not.  Returns the instance's pid; 0 when argv[1] is NULL and
 * another launcher holds the lock; -1 when no live instance exists (errno
 * from opening the pid file; or a stale pid file was deleted: ENOENT or
 * EACCES from /proc/<pid>/exe, ESRCH when the pid runs another program),
 * when the instance takes no command lines (ENOTSUP, as for rerun_or_run;
 * it keeps running), when that cannot be told (errno of the failed read of
 * its /proc files), when the command line cannot be handed over (E2BIG too
 * big, EINVAL an empty word) or a step failed. */
int rerun(char **argv);

/* Registers callback and data for this process (replacing an earlier
 * registration), installs the SIGUSR1 handler (SA_RESTART), unblocks
 * SIGUSR1 (a hand-over held by a blocked mask is then queued) and calls
 * callback(argc, argv, data) once, before returning.  The program name is
 * taken from argv[0] as the launchers take it, so argv[0] must be the path
 * the program was started with; a name without '/' that is not in the
 * current folder (found through PATH) is the program name itself.
 * callback may be NULL.
 * Returns 0; -1 when argv[0] cannot be examined or the queue's pipe cannot
 * be made (then no callback runs and no handler is installed). */
int soloexec_callback(int argc, char **argv, soloexec_arg_callback callback, void *data);

/* A descriptor that becomes readable when hand-overs are waiting; -1 before
 * the first successful soloexec_callback().  Close-on-exec, owned by the
 * library: never close it. */
int soloexec_fd(void);

/* Calls the registered callback once for each waiting hand-over, in the
 * order they arrived, and returns how many it called (0 when none waited).
 * A hand-over whose arg file was missing, empty or refused writes its
 * message here instead.  At most 16 hand-overs wait in the queue; the next
 * sender waits until the loop frees a slot, and signals that come without
 * a new hand-over meanwhile are dropped and counted in a message.  Never
 * blocks; the callback may call it again. */
int soloexec_dispatch(void);

#ifdef __cplusplus
}
#endif

#endif
