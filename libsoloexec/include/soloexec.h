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
 * soloexec_dispatch() (a toolkit loop watches soloexec_fd() for that).
 *
 * Every message goes to standard error and starts with "soloexec: ".
 * All calls are for a single-threaded process.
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
 * neither worked.  The started child is not waited for. */
int rerun_or_run(char **argv);

/* Hands argv over to a running instance only; never starts a program.
 * Returns the instance's pid; 0 when argv[1] is NULL and another launcher
 * holds the pid file's lock; -1 when no live instance exists or a step
 * failed (a stale pid file is deleted). */
int rerun(char **argv);

/* Registers callback and data for this process (replacing an earlier
 * registration), installs the SIGUSR1 handler and calls
 * callback(argc, argv, data) once at once.
 * Returns 0; -1 when argv[0] cannot be examined (no callback, no handler). */
int soloexec_callback(int argc, char **argv, soloexec_arg_callback callback,
                      void *data);

/* A descriptor that becomes readable when hand-overs are waiting; -1 before
 * the first successful soloexec_callback().  Close-on-exec, owned by the
 * library: never close it. */
int soloexec_fd(void);

/* Calls the registered callback once for each waiting hand-over, in the
 * order they arrived, and returns how many it called (0 when none waited).
 * Never blocks. */
int soloexec_dispatch(void);

#ifdef __cplusplus
}
#endif

#endif
