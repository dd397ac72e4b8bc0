// dispatch.h - the receive handler programs under /etc/obex/ and how one
// is chosen for a stored object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#define HANDLER_DIR "/etc/obex/"
#define DEFAULT_HANDLER HANDLER_DIR "default_handle"
#define BROKEN_HANDLER HANDLER_DIR "transfer_broken"

// A chosen handler: its path, and whether the server waits for it.
struct Handler {
    std::string program; // "" when none applies
    bool wait = false;
};

// The handler for an object stored at path (STORE_DIR + name) with the
// given creator id: palm/<creator in hex> when it exists, else the default
// handler; without creator id ext/<extension of name> when it exists, else
// the default handler when the stored file exists, else none.
Handler choose_handler(const std::string &name, uint32_t creator, const std::string &path);

// Starts program with argument 0 its last path component and, when file
// is not NULL, file as argument 1. The child starts with the default
// signal dispositions, an empty signal mask and the umask 022. Returns the child's pid,
// or -1 when fork failed. "Running <program>" goes to standard output.
pid_t run_handler(const char *program, const char *file);
