// link_test.cpp - lock and pid file numbers, route table lines and the link monitor's
// decisions.
#include "link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the link detection with fixed texts and numbers, so neither a modem nor a live route is
// needed. The tests follow the way a link is found: a device type gives a lock file, its text a
// pid, the route table the peer's address, and link_step turns a change of address into an event.
// The last test works on the shared lock path and therefore clears it first.
TEST(LockFile, DeviceTypes) {
    EXPECT_STREQ(lock_file_for("SERIAL_MODEM"), "/var/lock/LCK..ttyS0");
    EXPECT_STREQ(lock_file_for("SERIAL_"), "/var/lock/LCK..ttyS0");
    EXPECT_STREQ(lock_file_for("serial_modem"), "/var/lock/LCK..ircomm");
    EXPECT_STREQ(lock_file_for("IRCOMM_DIRECT"), "/var/lock/LCK..ircomm");
    EXPECT_STREQ(lock_file_for(""), "/var/lock/LCK..ircomm");
}

TEST(PidText, Table) {
    const struct {
        std::string text;
        long pid;
    } cases[] = {
        {"      4242\n", 4242}, // the UUCP lock form
        {"4242\n", 4242},
        {"17", 17},
        {"", 0},
        {"\n", 0},
        {"abc", 0},
        {"0\n", 0},  // kill(0) would signal our own group
        {"-1\n", 0}, // kill(-1) every process
        {"-4242\n", 0},
        {"99999999999999999999\n", 0},
        {std::string(300, ' ') + "5", 0}, // past what is read
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_pid_text(c.text.data(), c.text.size()), c.pid) << "[" << c.text << "]";
}

uint32_t addr(const char *dotted) {
    return inet_addr(dotted);
}

const char *const HEADER =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(RouteTable, Table) {
    std::string h = HEADER;
    const struct {
        const char *what;
        std::string text;
        const char *ifname;
        uint32_t peer;
    } cases[] = {
        {"host route to the peer",
         h + "ppp0\t0200000A\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n", "ppp0",
         addr("10.0.0.2")},
        {"default route first, then the peer",
         h + "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
             "ppp0\t0101A8C0\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n",
         "ppp0", addr("192.168.1.1")},
        {"only a default route", h + "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t0\t0\t0\t0\n",
         "ppp0", 0},
        {"another interface's lines are skipped",
         h + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
             "ppp1\t0300000A\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n",
         "ppp1", addr("10.0.0.3")},
        {"a longer name is not the interface",
         h + "ppp10\t0500000A\t00000000\t0005\t0\t0\t0\tFFFFFFFF\t0\t0\t0\n", "ppp1", 0},
        {"no line for it", h + "eth0\t0000A8C0\t0\t1\n", "ppp0", 0},
        {"a name inside another field does not count", h + "eth0\tppp0\t0700000A\n", "ppp0", 0},
        {"cut in the middle of the number", h + "ppp0\t02000", "ppp0", 0x2000},
        {"nothing after the name", h + "ppp0", "ppp0", 0},
        {"empty text", "", "ppp0", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(route_peer(c.text.data(), c.text.size(), c.ifname), c.peer) << c.what;
}

TEST(RouteTable, ReadsOnlyTheGivenLength) {
    std::string text = "ppp0\t0200000A\n";
    // Nine bytes cover the name, the tab and four digits. The remaining digits are still in
    // memory, so reading past the length would give 0x0200000A instead.
    EXPECT_EQ(route_peer(text.data(), 9, "ppp0"), 0x0200u); // "ppp0\t0200"
}

// Going from 0 to an address is up and from an address to 0 is down; a change from 7 to 9 is
// neither. pppd_ended needs a pid of ours that is dead and no address before or now, so a link
// lost together with pppd reports only down.
TEST(LinkMonitor, Decisions) {
    const struct {
        const char *what;
        uint32_t stored, now;
        int pid;
        bool alive;
        bool up, down, ended;
    } cases[] = {
        {"dialling, nothing yet", 0, 0, 42, true, false, false, false},
        {"link comes up", 0, 7, 42, true, true, false, false},
        {"link stays", 7, 7, 42, true, false, false, false},
        {"address changes unnoticed", 7, 9, 42, true, false, false, false},
        {"link goes", 7, 0, 42, true, false, true, false},
        {"link goes with pppd", 7, 0, 42, false, false, true, false},
        {"pppd ended before a link", 0, 0, 42, false, false, false, true},
        {"another program's pppd links", 0, 7, 0, false, true, false, false},
        {"no pppd of ours", 0, 0, 0, false, false, false, false},
    };
    for (const auto &c : cases) {
        LinkStep s = link_step(c.stored, c.now, c.pid, c.alive);
        EXPECT_EQ(s.up, c.up) << c.what;
        EXPECT_EQ(s.down, c.down) << c.what;
        EXPECT_EQ(s.pppd_ended, c.ended) << c.what;
    }
}

TEST(DeviceLock, EmptyPathIsNoLink) {
    clear_lock_path();
    // The marker text shows that a failed search leaves the caller's string as it was.
    std::string name = "unchanged";
    EXPECT_EQ(find_ppp_interface(name), 1);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(peer_address(), 0u);
}

} // namespace
