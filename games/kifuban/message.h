// The recorder's one message helper: plain lines on standard error.
#ifndef KIFUBAN_MESSAGE_H
#define KIFUBAN_MESSAGE_H

// Writes the text literally (never used as a format).
void report(const char *text);
// Writes "<what> <path>: <system error text>\n".
void report_errno(const char *what, const char *path, int err);
// Writes the text and ends the program with status 1.
[[noreturn]] void fatal(const char *text);
// Allocation-failure handler: "Memory problem!" and status 1.
void memory_handler();

#endif
