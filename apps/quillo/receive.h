// receive.h - receiving mail: a ~/.fetchmailrc for one run of fetchmail,
// fetchmail as a child with its output on two pipes, and the import of
// the BSMTP file it writes (~/.tmpmail) into the Inbox.
#pragma once

#include <string>

#include "config.h"

std::string fetchmailrc_path(); // HOME + "/.fetchmailrc"
std::string tmpmail_path();     // HOME + "/.tmpmail"

// text as a double-quoted string of fetchmail's configuration, '"' written
// as \x22 and '\' as \\. Returns false when text holds a control character (a line
// break could start an option of its own).
bool fetchmail_quote(const std::string &text, std::string *out);

// The configuration text for config: the incoming server, protocol,
// account and password, "keep" when keep_stat says so, the BSMTP file.
// Returns 0, or -1 with *error when a value cannot be written safely.
int fetchmailrc_text(const MailConfig &config, std::string *text, std::string *error);

// Replaces ~/.fetchmailrc with the text for config, created 0600 before
// anything is written. Returns 0; -1 with *error when a value was refused
// (no file); -2 when the file could not be written ("\nError opening
// <path>\n" on standard error, no file).
int write_fetchmailrc(const MailConfig &config, std::string *error);

// What fetchmail wrote: each stream's first 8192 bytes.
struct FetchOutput {
    std::string out, err;
};

// Runs "fetchmail -t 30" through the shell, stdin from /dev/null, and
// collects its two output streams until both end, then reaps it. Returns
// 0; -1 when a pipe could not be made ("fetchmail pipe error: ..." on
// standard error); -2 when the fork failed ("Fork: ...").
int run_fetchmail_child(FetchOutput *output);

// The first line of the output (standard output's text, then standard
// error's), or all of it when it holds no newline.
std::string fetchmail_status(const FetchOutput &output);

// Appends the messages of ~/.tmpmail to the Inbox: a separator line
// "From <LOGNAME> <date>" each, the envelope skipped up to DATA, the text
// up to the line ".", dot-stuffing undone, "From " lines escaped with '>',
// an empty line after each. Lines may end in LF, CR LF or CR alone. Text
// outside any envelope (blank lines aside) becomes a message of its own,
// as it stands. All of the file goes in with one rename of a new Inbox, or
// none of it; a kill at any point leaves the Inbox as before or after, and
// the next import or finish_import stores the mail exactly once.
// Returns 0 with ~/.tmpmail removed and the Inbox index rebuilt; 1 when
// there is no ~/.tmpmail; -1 when ~/.tmpmail could not be read or the
// Inbox could not be written (it is as before and ~/.tmpmail is kept).
int import_bsmtp();

// Ends an import that a kill cut short: when its new Inbox is in place,
// removes the ~/.tmpmail it read (keeping mail appended to it since; any
// other file there is left alone) and rebuilds the Inbox index; when not,
// drops its copy, and ~/.tmpmail waits for the next import. Returns 0,
// or -1 when a file could not be changed (tried again at the next call).
// finish_import takes the mail lock (MailLock, folders.h), which already
// does this; finish_import_held is for a holder of it.
int finish_import();
int finish_import_held();

// One whole retrieval for config: a ~/.tmpmail left by an earlier failed
// import first, then ~/.fetchmailrc, fetchmail, the import, and the file
// removed again. progress(text, data) is called before the import
// ("parsing messages"). *status gets the line to show. Returns 0, or -1
// when fetchmail could not be run or the Inbox could not be written
// (*status says which). Retrievals of all processes take turns, and one
// waits for a fetchmail that an earlier, killed one left running.
int retrieve_mail(const MailConfig &config, std::string *status,
                  void (*progress)(const char *text, void *data), void *data);
