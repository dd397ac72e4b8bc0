/*
 * msg.h - where dozewatch's messages go.
 *
 * Before the log is open everything goes to standard error; afterwards
 * errors go to syslog as well, because a daemon's standard error is
 * /dev/null.
 */
#ifndef DOZEWATCH_MSG_H
#define DOZEWATCH_MSG_H

/* Opens syslog (ident "dozewatch", LOG_PID, LOG_DAEMON); from now on
 * fail_errno() logs too. */
void msg_open_log(void);

/* Writes a message to standard error as it stands. */
void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Like perror(what); with the log open also LOG_ERR "what: error". */
void fail_errno(const char *what);

/* syslog() at priority prio, only once the log is open. */
void note(int prio, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

#endif
