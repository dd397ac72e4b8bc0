// obex_packet.h - a peer's OBEX packet checked before OpenOBEX parses it.
//
// OpenOBEX 1.7 trusts the lengths a peer sends: a packet longer than the
// packet size the receiver offered overruns its buffer, a packet or header
// length below 3 makes it allocate a negative size, and a Body, End-of-Body
// or other byte-string header of length 0 makes it loop for ever. So a
// receiver hands it only packets that pass obex_packet_check.
#pragma once

#include <cstddef>
#include <cstdint>

// Looks at the first len bytes a peer sent from a packet's start. Returns
// the packet's size when they hold one whole well-formed packet: its
// length 3 to mtu, the fixed fields of a CONNECT or SETPATH inside it,
// then headers that fill it exactly, each byte-string and Unicode header
// at least its own 3 bytes long. Returns 0 while the length field or the
// rest of the packet has not all come, -1 when it is malformed (for a
// length out of bounds as soon as the length field is there).
long obex_packet_check(const uint8_t *data, size_t len, size_t mtu);

// The answer to a malformed packet: Bad Request, final bit set, no headers.
extern const uint8_t OBEX_BAD_REQUEST_PACKET[3];
