// receive.h - the OBEX server side of beamrecv: what one connection
// receives and where a received object is stored.
#pragma once

#include <openobex/obex.h>

#include <cstdint>
#include <string>

// Limits on what a peer may send; over them the PUT gets an error response
// and nothing is stored. A beamed item is a few hundred bytes, a photo a
// few megabytes.
const size_t MAX_NAME_BYTES = 1024; // the Name header: 511 characters
const size_t MAX_TYPE_BYTES = 256;
const size_t MAX_BODY_BYTES = 32u << 20;

// The stored file's folder and the longest base name kept in it.
#define STORE_DIR "/tmp/"
const size_t MAX_STORED_NAME = 250;

// The name given to a PUT that carries a body but no Name header.
#define UNKNOWN_OBJECT_NAME "OBEX_PUT_Unknown_object"

// What the window shows; set by the server's owner (main.cpp), called at
// CONNECT ("Receiving") and DISCONNECT ("Processing"). NULL: no window.
typedef void (*status_hook)(const char *label);

// One connection's state, cleared at each registration.
struct Connection {
    bool done = false;        // ends the input loop
    bool link_broken = false; // the link failed before a DISCONNECT
    // the PUT being received
    std::string body;
    bool body_seen = false;
    bool too_big = false;
    // the last object stored during the connection: the one dispatched
    bool stored = false;
    std::string name; // the base name it was stored under (save_body)
    std::string type;
    uint32_t creator = 0;
    std::string path; // STORE_DIR + name
};

// The connection the event handler works on (one at a time).
extern Connection *current_connection;
extern status_hook receive_status;

// The OBEX event handler of the server.
void receive_event(obex_t *handle, obex_object_t *object, int mode, int event, int command,
                   int response);

// The base name under which name is stored: the text after its last '/',
// at most MAX_STORED_NAME bytes; a longer one loses the end of its stem,
// not its extension (the text from its last '.', unless that is its first
// character), which its handler goes by. "" when that is "", "." or "..",
// which are refused.
std::string stored_name(const std::string &name);

// name with a number put before its extension: "card.vcf" and 2 give
// "card-2.vcf". The stem is cut so that the result has at most
// MAX_STORED_NAME bytes.
std::string numbered_name(const std::string &name, unsigned n);

// Stores length bytes of data in STORE_DIR as name (a stored_name()
// result). What stands there is replaced only when it is a file this
// process stored; otherwise the object goes to the first numbered_name()
// that is free or such a file. The new file is made exclusively without
// following links, mode 0644 less the umask. Returns the base name used,
// or "" (errno) with nothing written.
std::string save_body(const std::string &name, const void *data, size_t length);
