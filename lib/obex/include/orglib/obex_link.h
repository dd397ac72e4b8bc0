// obex_link.h - the link under the beam programs' OBEX: IrDA, the device's
// transport, or a loopback TCP socket that only the tests choose.
//
// The loopback link is used when the environment holds BEAM_LOOPBACK_PORT
// (a port number 1-65535); it connects to or listens on 127.0.0.1 only.
// A client hands its socket to OpenOBEX's file-descriptor transport; a
// server reads its link (IrDA or loopback) itself and feeds the library
// checked packets. The library's own TCP server is not used: it cannot
// register again while its last connection's address lingers in
// TIME_WAIT.
//
// Every descriptor made here is close-on-exec, so handler programs and
// beamscan inherit none.
#pragma once

#include <openobex/obex.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A server's link on which no byte has gone either way for this many
// seconds is over: its reads wait no longer, and neither does a write to a
// peer that takes nothing. So is one whose packet has not come whole this
// many seconds after its first byte (a packet of at most 1024 bytes takes
// about a second at 9600 baud), though bytes trickle in, or whose answer
// has not gone whole this many seconds after it began, though the peer
// takes a byte now and then. Common OBEX clients give up on an answer
// after 20 s, so one queued behind a silent or trickling peer is still
// served.
const int OBEX_LINK_IDLE_S = 10;

// The loopback port from BEAM_LOOPBACK_PORT, or 0 (IrDA) when it is unset
// or not a port number.
int obex_link_loopback_port();

// A client's OBEX instance on the chosen transport (IrDA, or the fd
// transport for the loopback link) with handler as its event handler, its
// descriptors close-on-exec. NULL when the library refuses.
obex_t *obex_link_init(obex_event_t handler);

// A server's OBEX instance with handler as its event handler. Its link
// (IrDA or loopback) is accepted and read here, never by the library:
// the library gets only whole packets that pass obex_packet_check against
// the packet size the server offers (1024 bytes). A malformed packet gets
// Bad Request and ends the link. NULL when the library refuses.
obex_t *obex_link_server_init(obex_event_t handler);

// Client: connects to the peer's "OBEX" service (IrDA) or to
// 127.0.0.1:port. Each read and write the library then makes on the link
// (and the loopback connect) gives up after OBEX_LINK_IDLE_S without a
// byte; the caller still bounds each request's answer itself, as the
// library waits anew after a read that timed out. Returns 0, or -1 with
// errno set (EAFNOSUPPORT on a kernel without IrDA).
int obex_link_connect(obex_t *handle);

// Server: makes the listening socket, made once and kept across
// connections: for IrDA the library registers the service "OBEX"
// (IrOBEX_ServerRegister on an instance of its own) and the socket is
// taken from it (obex_link_listen_on); for the loopback link it is bound
// to 127.0.0.1:port here (SO_REUSEADDR). Returns 0, or -1 with errno set
// (EAFNOSUPPORT on a kernel without IrDA).
int obex_link_listen(obex_t *handle);

// Server: takes registered, an instance the library has made a server
// (or whose descriptor is a listening socket), and makes its socket the
// one obex_link_accept takes connections from; those are read here, never
// by registered, which obex_link_cleanup drops with its socket. Returns 0,
// or -1 (registered then stays the caller's) with errno EINVAL when
// registered's descriptor is not a listening socket, EBUSY when the link
// has its listening socket already (from obex_link_listen or an earlier
// call; that one stays until obex_link_cleanup).
int obex_link_listen_on(obex_t *registered);

// Server: waits up to timeout_ms for a connection and makes it the
// instance's link. Returns 1 connected, 0 nothing came (or a signal
// interrupted the wait), -1 error.
int obex_link_accept(obex_t *handle, int timeout_ms);

// Server: makes fd, a connected stream socket of any family, the link of
// the instance (from obex_link_server_init), as obex_link_accept does with
// the connection it takes; the fd is closed by obex_link_disconnect.
// Returns 0, or -1 with errno set.
int obex_link_serve_fd(obex_t *handle, int fd);

// OBEX_HandleInput with a time-out of timeout_s seconds, which also sees
// the end of the link. Returns what OBEX_HandleInput returns: above 0 when
// input was handled, 0 when none came, below 0 on an error; -1 with errno
// ECONNRESET once the peer has gone (OpenOBEX's fd transport reads the
// close as "no data" and would wait on for ever). On a server -1 with
// errno EPROTO when the peer sent a malformed packet (answered with Bad
// Request; the link is then over), ETIMEDOUT once the link has been idle
// for OBEX_LINK_IDLE_S (no byte came, or an answer found no room) or a
// packet has not come whole in OBEX_LINK_IDLE_S from its first byte, or
// the error of a failed answer.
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
// dropped). A unit whose low byte is 0 (U+0100) ends it too, as that byte
// would end the text anywhere it goes: the stored file's name, the
// extension its handler is chosen by and the lines printed all agree.
std::string obex_unicode_text(const uint8_t *data, size_t len);
