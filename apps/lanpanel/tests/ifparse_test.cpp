// ifparse_test.cpp - cutting ifconfig and time-command output into the panel's texts.
#include <gtest/gtest.h>

#include "ifparse.h"

namespace {

// As the device's ifconfig (and busybox's today) prints it.
const char CLASSIC[] = "eth0      Link encap:Ethernet  HWaddr 02:00:C0:00:02:01  \n"
                       "          inet addr:192.0.2.1  Bcast:192.0.2.255  Mask:255.255.255.0\n"
                       "          UP BROADCAST RUNNING MULTICAST  MTU:1500  Metric:1\n"
                       "          RX packets:12 errors:0 dropped:0 overruns:0 frame:0\n"
                       "          TX packets:7 errors:0 dropped:0 overruns:0 carrier:0\n"
                       "          collisions:0 txqueuelen:1000 \n"
                       "          RX bytes:936 (936.0 B)  TX bytes:586 (586.0 B)\n";

// As Debian's net-tools print it now.
const char NETTOOLS[] = "eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
                        "        inet 192.0.2.1  netmask 255.255.255.0  broadcast 192.0.2.255\n"
                        "        inet6 fe80::c0ff:fe00:201  prefixlen 64  scopeid 0x20<link>\n"
                        "        ether 02:00:c0:00:02:01  txqueuelen 1000  (Ethernet)\n"
                        "        RX packets 12  bytes 936 (936.0 B)\n"
                        "        RX errors 0  dropped 0  overruns 0  frame 0\n"
                        "        TX packets 7  bytes 586 (586.0 B)\n"
                        "        TX errors 0  dropped 0 overruns 0  carrier 0  collisions 0\n";

// The flag list has no "UP" and there is no inet line. The mtu is 1400 where NETTOOLS has 1500, so
// a parse of this text after that one shows whether the value was replaced.
const char NETTOOLS_DOWN[] = "eth0: flags=4098<BROADCAST,MULTICAST>  mtu 1400\n"
                             "        ether 02:00:c0:00:02:01  txqueuelen 1000  (Ethernet)\n"
                             "        RX packets 0  bytes 0 (0.0 B)\n"
                             "        RX errors 0  dropped 0  overruns 0  frame 0\n"
                             "        TX packets 0  bytes 0 (0.0 B)\n"
                             "        TX errors 0  dropped 0 overruns 0  carrier 0  collisions 0\n";

} // namespace

TEST(LinkState, UpAnywhere) {
    EXPECT_STREQ(link_state_text(CLASSIC), "is UP");
    EXPECT_STREQ(link_state_text(NETTOOLS), "is UP");
    EXPECT_STREQ(link_state_text(NETTOOLS_DOWN), "is DOWN");
    // Empty output holds no "UP", so it reads as down rather than as an error.
    EXPECT_STREQ(link_state_text(""), "is DOWN");
}

TEST(Status, Classic) {
    IfStatus st;
    parse_status(CLASSIC, &st);
    EXPECT_EQ(st.hwaddr, "02:00:C0:00:02:01");
    // The span runs from "UP" to just before "MTU", so the two blanks between them stay in the
    // text; the mtu below keeps its two blanks before "Metric" likewise.
    EXPECT_EQ(st.flags, "UP BROADCAST RUNNING MULTICAST  ");
    EXPECT_EQ(st.mtu, "1500  ");
    EXPECT_EQ(st.rx, "RX packets:12 errors:0 dropped:0 overruns:0 frame:0");
    EXPECT_EQ(st.tx, "TX packets:7 errors:0 dropped:0 overruns:0 carrier:0");
}

TEST(Status, ClassicCountsKeepOneCharacterAfterTheMarker) {
    IfStatus st;
    // Two-digit counts show where the cut falls, which the single zeros in CLASSIC can't:
    // "frame:12" gives "frame:1" and "carrier:34" gives "carrier:3".
    parse_status("UP  MTU:1500  Metric:1\n RX packets:1 frame:12\n TX packets:1 carrier:34\n", &st);
    EXPECT_EQ(st.rx, "RX packets:1 frame:1");
    EXPECT_EQ(st.tx, "TX packets:1 carrier:3");
}

TEST(Status, NetTools) {
    IfStatus st;
    parse_status(NETTOOLS, &st);
    EXPECT_EQ(st.hwaddr, "02:00:c0:00:02:01");
    // The commas between the angle brackets come out as blanks, with none trailing as in the
    // classic form.
    EXPECT_EQ(st.flags, "UP BROADCAST RUNNING MULTICAST");
    EXPECT_EQ(st.mtu, "1500");
    // Both RX lines are joined by one newline, without their indentation and without a newline at
    // the end.
    EXPECT_EQ(st.rx, "RX packets 12  bytes 936 (936.0 B)\n"
                     "RX errors 0  dropped 0  overruns 0  frame 0");
    EXPECT_EQ(st.tx, "TX packets 7  bytes 586 (586.0 B)\n"
                     "TX errors 0  dropped 0 overruns 0  carrier 0  collisions 0");

    // st is reused on purpose: it still holds the values of the interface that was up, so each
    // check below also shows that the old text was replaced.
    parse_status(NETTOOLS_DOWN, &st);
    EXPECT_EQ(st.flags, "DOWN");
    EXPECT_EQ(st.mtu, "1400");
    // Twelve characters reach just past the first digit of the count; a leftover from NETTOOLS
    // would read "RX packets 1" here.
    EXPECT_EQ(st.rx.substr(0, 12), "RX packets 0");
}

TEST(Status, MissingMarkersKeepEarlierTexts) {
    // Distinct filler words tell a field that was kept from one that was emptied. The braces rely
    // on the member order hwaddr, flags, mtu, rx, tx.
    IfStatus st{"hw", "fl", "mtu", "rx", "tx"};
    parse_status("", &st);
    EXPECT_EQ(st.hwaddr, "hw");
    EXPECT_EQ(st.flags, "DOWN"); // no "UP" at all
    EXPECT_EQ(st.mtu, "mtu");
    EXPECT_EQ(st.rx, "rx");
    EXPECT_EQ(st.tx, "tx");

    // End markers before their start markers don't count.
    st = IfStatus{"hw", "fl", "mtu", "rx", "tx"};
    parse_status("MTU Metric frame: carrier: UP RX TX HWaddr", &st);
    // "UP" is present, so the text isn't "DOWN", but no "MTU" follows it, so the earlier flags
    // stay.
    EXPECT_EQ(st.flags, "fl");
    EXPECT_EQ(st.rx, "rx");
    EXPECT_EQ(st.tx, "tx");
    EXPECT_EQ(st.hwaddr, "hw"); // found at the very end: nothing to show
    EXPECT_EQ(st.mtu, "");      // "MTU:" then " Metric" at once: empty span is set
}

TEST(TimeOutput, SplitAtMarkerLine) {
    struct {
        const char *out;
        int rc;
        // server is the text before the marker line and local the text after it; without a marker,
        // rc is -1, server gets the whole text and local is empty.
        const char *server, *local;
    } cases[] = {
        {"rdate: [h]\tSun Sep  9 01:46:40 2001\npelquin\nMon Dec 21 19:00:00 UTC 2026\n", 0,
         "rdate: [h]\tSun Sep  9 01:46:40 2001\n", "Mon Dec 21 19:00:00 UTC 2026\n"},
        {"pelquin\nMon\n", 0, "", "Mon\n"},
        // rdate printed the word in a line of its own: not the marker
        {"host pelquin.example.org\nxpelquin\npelquinx\npelquin\nlocal\n", 0,
         "host pelquin.example.org\nxpelquin\npelquinx\n", "local\n"},
        {"cut off before the marker\npelq", -1, "cut off before the marker\npelq", ""},
        {"", -1, "", ""},
        {"a\npelquin", 0, "a\n", ""},
    };
    for (auto &c : cases) {
        // Both start as "old", so the cases that expect an empty string prove that it was cleared,
        // also when the split returns -1.
        std::string server = "old", local = "old";
        EXPECT_EQ(split_time_output(c.out, &server, &local), c.rc) << c.out;
        EXPECT_EQ(server, c.server) << c.out;
        EXPECT_EQ(local, c.local) << c.out;
    }
}
