// folders.h - the mail folders under $HOME/quillo/ (Inbox, Outbox, Sent,
// Trash), their index files and the moves between them.
//
// A folder is text: each message starts with a separator line beginning
// "From " and runs to the next one. Body lines that would begin with
// "From " are stored escaped. The index beside a folder ("<name>.index")
// holds, per message, "number:offset" and its first two Subject:/From:
// header lines, each record ended by an empty line.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "config.h"

// The home folder (home_path, as for the settings) + "/quillo/" + name,
// and the same + ".index".
std::string folder_path(const char *name);
std::string index_path(const char *name);

// "\nError opening <path>\n" on standard error.
void error_opening(const std::string &path);

// The mail directory's lock: an flock on ~/quillo/.lock, held for the life
// of the object; holds nested in one process share it. Every writer of a
// folder or an index takes it, so an import, a move and an index rebuild
// of two processes take turns. The outermost hold first finishes an Inbox
// import that a kill interrupted (finish_import_held, receive.h). Without
// a mail directory nothing is locked (nothing can be written there either).
class MailLock {
  public:
    MailLock();
    ~MailLock();
    MailLock(const MailLock &) = delete;
    MailLock &operator=(const MailLock &) = delete;
};

// Rebuilds the index of folder name. Returns 0 when written; 1 when the
// folder cannot be read (the old index stays); -1 when the index cannot be
// written ("\nError opening <index>\n" on standard error).
int write_index(const char *name);

// A listed folder: list line n (from 0) is "subject\tsender" of the message
// whose separator starts at offsets[n].
struct FolderList {
    std::string name;
    std::vector<long> offsets; // -1 where the index gave a wrong number
    std::vector<std::string> lines;
    int last = -1; // number of the last listed message
};

// Lists folder name from its index into list (name set, the rest replaced).
// Returns 0, or -1 when the index cannot be opened ("\nError opening
// <index>\n" on standard error; the list stays empty).
int load_folder_list(const char *name, FolderList *list);

// The end offset of listed message n: the next message's start, or 0 for
// "to the end of the folder".
long message_end(const FolderList &list, int n);

// The reader's lines of the message at [start, end) of folder name (end 0:
// to the end; every line that starts before end belongs to it, and the
// message stops at the next separator in any case): Subject, From, Date,
// Cc and To header lines, a rule of 24 '-', an empty line, then the body
// cut into pieces of at most 30 bytes.
// Returns 0; -1 when the folder cannot be opened ("\nError opening
// <path>\n" on standard error); -2 when start is no longer a message's
// separator (the folder changed under its index, which is rebuilt).
int read_message(const char *name, long start, long end, std::vector<std::string> *lines);

// A message from the composer.
struct Composed {
    std::string to, cc, subject, body;
};

// Stores msg at the end of "Outbox", with the sender's name and address
// read from the settings file (into *config) and dates from now. Line
// breaks are taken out of the one-line fields; an empty body becomes
// "<no content>". Returns 0 with the Outbox's index rebuilt, or -1 with
// *error set and the Outbox as it was.
int append_to_outbox(const Composed &msg, time_t now, MailConfig *config, std::string *error);

// Moves the message at [start, end) (end 0: to the end) of folder from to
// the end of folder to; a message of a folder whose name contains "Trash"
// is dropped instead. Both indexes are rebuilt. Returns 0; -1 when a file
// could not be read or written (no folder changed); -2 when start or end
// no longer falls on a separator, or another separator lies between them
// (the list is older than the folder: the index of from is rebuilt,
// nothing moves).
int move_message(const char *from, const char *to, long start, long end);

// Truncates "Trash" and rebuilds its index. Returns 0 or -1.
int empty_trash();
