// obex_packet.cpp - the length checks a peer's packet passes first.
#include <orglib/obex_packet.h>

const uint8_t OBEX_BAD_REQUEST_PACKET[3] = {0xC0, 0x00, 0x03};

namespace {

size_t be16(const uint8_t *p) {
    return (size_t)p[0] << 8 | p[1];
}

// The bytes between the length field and the first header: CONNECT has
// version, flags and packet size, SETPATH flags and constants.
size_t fixed_fields(uint8_t opcode) {
    switch (opcode & 0x7F) {
    case 0x00: return 4;
    case 0x05: return 2;
    default: return 0;
    }
}

} // namespace

long obex_packet_check(const uint8_t *data, size_t len, size_t mtu) {
    if (len < 3) return 0;
    size_t size = be16(data + 1);
    if (size < 3 || size > mtu) return -1;
    if (len < size) return 0;
    size_t i = 3 + fixed_fields(data[0]);
    if (i > size) return -1;
    while (i < size) {
        // the header kind is in the identifier's top two bits
        switch (data[i] & 0xC0) {
        case 0x00: // Unicode text
        case 0x40: // byte string
            if (size - i < 3) return -1;
            if (be16(data + i + 1) < 3 || be16(data + i + 1) > size - i) return -1;
            i += be16(data + i + 1);
            break;
        case 0x80: // one byte
            if (size - i < 2) return -1;
            i += 2;
            break;
        default: // four bytes
            if (size - i < 5) return -1;
            i += 5;
            break;
        }
    }
    return (long)size;
}
