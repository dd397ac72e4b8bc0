// beam_object.h - one file sent to another device as one OBEX PUT: the
// beam object, the discovery switch around it and the transfer, without
// any window (beam_send.h shows it).
#pragma once

#include <openobex/obex.h>

#include <cstdint>
#include <string>

// The creator id that tells the receiving device which program the object
// is for, chosen by the text after the first '.' of the local path.
struct Creator_Id {
    uint32_t id;      // four ASCII letters read as a big-endian number
    const char *line; // printed on standard output, or NULL
};
Creator_Id creator_for_path(const char *path);

// The beam object's header identifiers as they go on the wire. The creator
// id is a 4-byte value (0xCF); OpenOBEX's OBEX_HDR_CREATOR is another id.
const uint8_t HDR_NAME = 0x01, HDR_LENGTH = 0xC3, HDR_CREATOR_ID = 0xCF, HDR_BODY = 0x48;

// Remote names have at most this many characters (the Name header was
// built in a 200-byte buffer on the device).
const size_t MAX_REMOTE_NAME = 99;

// Reads the file at path into *data, printing "name=%s, size=%d\n" with the
// size the file system gives. Returns 0, or -1 (errno) when it cannot be
// opened or read; a file that shrinks while read gives what was there.
int read_whole_file(const char *path, std::string *data);

// Runs "beamscan VALUE" from the search path and waits for it, with
// SIGCHLD at its default meanwhile (the to-do application ignores it,
// which would hide the status). Returns the raw wait status; a beamscan
// that cannot be run exits 1 ("execvp: <error>" on standard error when
// report is true).
int run_beamscan(const char *value, bool report);

// What the transfer reports while it runs: the status window's texts.
typedef void (*beam_status)(const char *label, void *data);

// The whole beam: discovery on, 5 s for the peer to be found, connect,
// CONNECT, PUT (the file under remote, its body streamed in packets the
// link takes; sent whatever the CONNECT's response, unless the link has
// gone), DISCONNECT, discovery off. Progress and errors go to
// standard error; status gets "Connecting", "Sending", and on failure
// "Error turning on discovery", "Couldn't connect" or "Couldn't send"
// (each failure text stays 1 second). Returns 0 when the peer accepted the
// PUT, -1 otherwise. Gives up, as on a broken link, once no packet has
// gone out or been answered for OBEX_LINK_IDLE_S, or once the transfer
// runs past 30 s plus 1 s per KiB of the file.
int beam_transfer(const char *local, const char *remote, beam_status status, void *data);
