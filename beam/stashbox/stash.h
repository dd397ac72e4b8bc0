// stash.h - keeping or dropping a received file: the work of stashbox
// below its dialog.
#pragma once

#include <string>

// The text after the last '/' of path (the whole path when it has none).
std::string stash_base_name(const char *path);

// The dialog's prompt for a received file named name: "Save the OBEX file
// \"<name>\" as", cut to 253 bytes.
std::string stash_prompt(const std::string &name);

// The proposed answer: "~/<name>" cut to 253 bytes, the leading "~/"
// expanded to the home folder (nothing else is expanded).
std::string stash_proposal(const std::string &name);

// Copies the file at src to dest in blocks of 1024 bytes. dest is
// replaced whole (a temporary file beside it, renamed over it; a link at
// dest is followed, an existing file keeps its permissions, a new one gets
// 0666 less the umask). When dest already is src (the same file reached
// by another name) nothing is written. src stays. Returns 0, or -1 with
// *why (when not NULL) saying which call failed; dest is then unchanged.
int stash_copy(const char *src, const char *dest, std::string *why);
