// obex_link.h - the link under the beam programs' OBEX: IrDA, the device's
// transport, or a loopback TCP socket that only the tests choose.
//
// The loopback link is used when the environment holds BEAM_LOOPBACK_PORT
// (a port number 1-65535); it connects to or listens on 127.0.0.1 only,
// and hands the socket to OpenOBEX's file-descriptor transport. The
// library's own TCP server is not used: it cannot register again while
// its last connection's address lingers in TIME_WAIT.
//
// Every descriptor made here is close-on-exec, so handler programs and
// beamscan inherit none.
#pragma once

#include <openobex/obex.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The loopback port from BEAM_LOOPBACK_PORT, or 0 (IrDA) when it is unset
// or not a port number.
int obex_link_loopback_port();

// An OBEX instance on the chosen transport (IrDA, or the fd transport for
// the loopback link) with handler as its event handler, its descriptors
// close-on-exec. NULL when the library refuses.
obex_t *obex_link_init(obex_event_t handler);

// Client: connects to the peer's "OBEX" service (IrDA) or to
// 127.0.0.1:port. Returns 0, or -1 with errno set (EAFNOSUPPORT on a
// kernel without IrDA).
int obex_link_connect(obex_t *handle);

// Server: offers the "OBEX" service (IrDA), or makes the listening socket
// on 127.0.0.1:port (SO_REUSEADDR; made once, kept across connections).
// Returns 0, or -1 with errno set.
int obex_link_listen(obex_t *handle);

// Server, loopback only: waits up to timeout_ms for a connection and hands
// it to the instance. Returns 1 connected, 0 nothing came (or a signal
// interrupted the wait), -1 error. On IrDA it returns 1 at once: the
// library accepts inside OBEX_HandleInput.
int obex_link_accept(obex_t *handle, int timeout_ms);

// OBEX_HandleInput with a time-out of timeout_s seconds, which also sees
// the end of a loopback link: OpenOBEX's fd transport reads the peer's
// close as "no data" and would wait on for ever. Returns what
// OBEX_HandleInput returns (below 0 on an error), or -1 with errno
// ECONNRESET once the loopback peer has gone.
int obex_link_handle_input(obex_t *handle, int timeout_s);

// Ends the current connection and closes its loopback socket (the
// library's fd transport leaves it open); the listening socket stays.
void obex_link_disconnect(obex_t *handle);

// Drops the instance, the connection and the listening socket.
void obex_link_cleanup(obex_t *handle);

// OBEX Unicode text of name: each byte widened to a big-endian 16-bit
// unit, then a zero unit. Returns the byte count (2 * length + 2), or -1
// when that exceeds size.
int obex_unicode_name(const char *name, uint8_t *out, size_t size);

// The 8-bit text of an OBEX Unicode header: the low byte of each unit, up
// to the zero unit or the end of the len bytes (an odd last byte is
// dropped).
std::string obex_unicode_text(const uint8_t *data, size_t len);
