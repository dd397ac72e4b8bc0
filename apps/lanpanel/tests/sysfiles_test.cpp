// sysfiles_test.cpp - texts of the start script and the resolver file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "about.h"
#include "sysfiles.h"

TEST(EthnetScript, Forms) {
    struct {
        const char *ip, *mask, *gw;
        int down;
        const char *want;
    } cases[] = {
        {"10.0.0.2", "255.255.255.0", "", 0,
         "#!/bin/sh\n/sbin/ifconfig eth0 10.0.0.2 netmask 255.255.255.0 up\n"},
        {"10.0.0.2", "255.255.255.0", "10.0.0.1", 0,
         "#!/bin/sh\nset -e\n/sbin/ifconfig eth0 10.0.0.2 netmask 255.255.255.0 up\n"
         "/sbin/route del default gw 10.0.0.1 2>/dev/null || true\n"
         "/sbin/route add default gw 10.0.0.1\n"},
        {"10.0.0.2", "", "", 0, "#!/bin/sh\n/sbin/ifconfig eth0 10.0.0.2 up\n"},
        {"", "", "", 0, "#!/bin/sh\n/sbin/ifconfig eth0 up\n"},
        {"10.0.0.2", "255.255.255.0", "10.0.0.1", 1, "#!/bin/sh\n/sbin/ifconfig eth0 down\n"},
    };
    for (auto &c : cases) {
        LanSettings rec{};
        strcpy(rec.ip, c.ip);
        strcpy(rec.netmask, c.mask);
        strcpy(rec.gateway, c.gw);
        EXPECT_EQ(ethnet_script_text(&rec, c.down), c.want);
    }
}

// One line for each server that is set, in the order dns1 to dns3. A gap closes up: "a", "", "c"
// gives two lines.
TEST(ResolvConf, Lines) {
    struct {
        const char *d1, *d2, *d3, *want;
    } cases[] = {
        {"192.0.2.53", "", "", "nameserver 192.0.2.53\n"},
        {"", "", "", ""}, // never a bare "nameserver "
        {"", "192.0.2.54", "", "nameserver 192.0.2.54\n"},
        {"a", "b", "c", "nameserver a\nnameserver b\nnameserver c\n"},
        {"a", "", "c", "nameserver a\nnameserver c\n"},
    };
    for (auto &c : cases) {
        LanSettings rec{};
        strcpy(rec.dns1, c.d1);
        strcpy(rec.dns2, c.d2);
        strcpy(rec.dns3, c.d3);
        EXPECT_EQ(resolv_conf_text(&rec), c.want);
    }
}

TEST(BootHook, Text) {
    // The leading newline starts the hook on a line of its own even behind text that lacks a final
    // one. exec replaces the shell, so the script doesn't continue past it.
    EXPECT_STREQ(LAN_BOOT_HOOK, "\nexec /etc/rc.d/rc.ethnet\n");
}

TEST(About, EightPressesShowEachTextOnceAndEndOnVersion) {
    unsigned char state = 0;
    std::vector<std::string> seen;
    for (int i = 0; i < 8; i++) seen.push_back(about_next(&state));
    // The eighth press brings the state back to 0, so a ninth would start the round again.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(seen[1], "looking for update?");
    EXPECT_EQ(seen[3], "or check out");
    EXPECT_EQ(seen[5], "don't waste your time");
    EXPECT_EQ(seen[6], ";-)");
    EXPECT_EQ(seen[7], "V 1.0");
    // The label at the start ends in a blank that the eighth text doesn't have; the two strings
    // are not equal.
    EXPECT_STREQ(ABOUT_START_LABEL, "V 1.0 ");
    // std::unique only finds equal neighbours, so the texts are sorted first. This destroys the
    // order of the presses and must stay behind the checks by index.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // Out of range counts as the first press.
    state = 200;
    const char *t = about_next(&state);
    // State 200 is taken as 0: it gives the first text and moves on to 1.
    EXPECT_EQ(state, 1);
    unsigned char zero = 0;
    EXPECT_STREQ(t, about_next(&zero));
}
