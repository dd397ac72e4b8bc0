// obex_packet_test.cpp - the checks a peer's packet passes before OpenOBEX parses it.
#include <orglib/obex_packet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(std::string hex) {
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back((uint8_t)std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(ObexPacket, Table) {
    const struct {
        const char *hex;
        long result;
    } rows[] = {
        // whole and well formed
        {"81 0003", 3},                          // DISCONNECT
        {"80 0007 10 00 0400", 7},               // CONNECT
        {"82 000b 42 0003 49 0005 6869", 11},    // an empty Type
        {"82 0008 49 0005 6869", 8},             // End-of-Body "hi"
        {"82 000d c3 00000002 cf 746f646f", 13}, // four-byte headers
        {"82 0005 93 01", 5},                    // a one-byte header
        {"85 0005 02 00", 5},                    // SETPATH
        {"82 0006 01 0003 ff", 6},               // a packet and the next one's start
        // not all there yet
        {"", 0},
        {"82 00", 0},
        {"82 0008 49 0005 68", 0},
        // malformed
        {"82 0006 49 0000", -1}, // End-of-Body of length 0
        {"82 0006 48 0000", -1}, // Body of length 0
        {"82 0006 09 0000", -1}, // header 0x09 of length 0
        {"82 0006 01 0002", -1}, // Name of length 2
        {"82 0002", -1},         // packet shorter than its framing
        {"82 0000", -1},
        {"82 0007 49 0005 68", -1},    // header past the packet's end
        {"82 0008 49 0004 68 ff", -1}, // a byte left that is no header
        {"82 0004 49", -1},            // a header cut in its length field
        {"82 0007 c3 0000 00", -1},    // a four-byte value cut short
        {"82 0004 93", -1},            // a one-byte value missing
        {"80 0005 10 00", -1},         // CONNECT without its packet size
        {"82 0401", -1},               // longer than the packet size offered
        {"82 ffff", -1},
    };
    for (const auto &r : rows) {
        std::vector<uint8_t> p = bytes(r.hex);
        EXPECT_EQ(obex_packet_check(p.data(), p.size(), 1024), r.result) << r.hex;
    }
    // the packet size offered is the limit, inclusive
    std::vector<uint8_t> p(1024, 'x');
    p[0] = 0x82, p[1] = 0x04, p[2] = 0x00, p[3] = 0x49, p[4] = 0x03, p[5] = 0xfd;
    EXPECT_EQ(obex_packet_check(p.data(), p.size(), 1024), 1024);
    EXPECT_EQ(obex_packet_check(p.data(), p.size(), 1023), -1);
}

} // namespace
