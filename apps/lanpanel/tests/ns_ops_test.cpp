// ns_ops_test.cpp - the panel's operations on the real paths (/etc/lanpanel.ini, /etc/rc.d,
// /etc/resolv.conf, /sbin/ifconfig, ping, rdate). Run only by ns_test.sh,
// inside a private mount and network namespace whose eth0 is one end of a
// veth pair; the peer end ($LANPANEL_PEER) answers ping and RFC 868 time.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "netops.h"
#include "settings.h"
#include "sysfiles.h"

namespace {

std::string peer() {
    return getenv("LANPANEL_PEER") ? getenv("LANPANEL_PEER") : "";
}
std::string flavour() {
    return getenv("LANPANEL_IFCONFIG") ? getenv("LANPANEL_IFCONFIG") : "";
}

bool exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

std::string slurp(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put(const char *path, const std::string &s) {
    std::ofstream(path, std::ios::binary) << s;
}

std::string sh(const std::string &cmd) {
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string pad(const std::string &v, size_t w) {
    return std::string(w - v.size(), ' ') + v;
}

LanSettings up_record() {
    LanSettings rec{};
    strcpy(rec.ip, "198.51.100.1");
    strcpy(rec.netmask, "255.255.255.0");
    strcpy(rec.gateway, peer().c_str());
    return rec;
}

bool has_cap_sys_time() {
    std::string st = slurp("/proc/self/status");
    size_t p = st.find("CapEff:");
    unsigned long long caps = strtoull(st.c_str() + p + 7, nullptr, 16);
    return caps & (1ull << 25);
}

std::string ns_of(const std::string &pid, const char *kind) {
    char buf[64];
    std::string link = "/proc/" + pid + "/ns/" + kind;
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

std::string parent_of(const std::string &pid) {
    std::ifstream st("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(st, line))
        if (line.compare(0, 5, "PPid:") == 0)
            return std::to_string(strtol(line.c_str() + 5, nullptr, 10));
    return "";
}

// True when some ancestor lives in another mount and another network
// namespace: this process runs in namespaces made below it (ns_test.sh's
// unshare), not in the machine's own, whatever the environment says.
bool below_private_ns() {
    std::string me_m = ns_of("self", "mnt"), me_n = ns_of("self", "net");
    if (me_m.empty() || me_n.empty()) return false;
    std::string p = std::to_string(getppid());
    for (int i = 0; i < 64 && !p.empty() && p != "0"; i++) {
        std::string m = ns_of(p, "mnt"), n = ns_of(p, "net");
        if (m.empty() || n.empty()) return false;
        if (m != me_m && n != me_n) return true;
        p = parent_of(p);
    }
    return false;
}

// The file system type of the topmost mount at /etc ("" when none).
std::string etc_mount_type() {
    std::ifstream mi("/proc/self/mountinfo");
    std::string line, type;
    while (std::getline(mi, line)) {
        // id parent dev root mountpoint options [optional...] - type source super
        std::istringstream f(line);
        std::string id, parent, dev, root, point, word;
        f >> id >> parent >> dev >> root >> point;
        while (f >> word && word != "-") {
        }
        std::string t;
        if (point == "/etc" && f >> t) type = t;
    }
    return type;
}

// These tests write /etc and reconfigure eth0: they run only inside
// namespaces of their own where /etc is a private overlay and eth0 is the
// test's veth.
bool in_private_namespace() {
    return below_private_ns() && etc_mount_type() == "overlay" && getenv("LANPANEL_IN_NS") &&
           !peer().empty() && sh("ip -d -o link show eth0").find(" veth ") != std::string::npos;
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!in_private_namespace()) {
        fprintf(stderr, "lanpanel_ns_ops: run through ns_test.sh only\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}

TEST(Namespace, EthZeroIsTheVeth) {
    EXPECT_NE(sh("ip -d -o link show eth0").find(" veth "), std::string::npos);
}

TEST(BootHook, AppendedAtEveryStartWithoutSettings) {
    unlink(LAN_INI_PATH);
    put(LAN_SYSINIT_PATH, "#!/bin/sh\necho boot\n");
    for (int i = 0; i < 3; i++) {
        LanSettings rec{};
        EXPECT_EQ(load_settings(&rec), 1);
        EXPECT_STREQ(rec.ip, "");
    }
    EXPECT_EQ(slurp(LAN_SYSINIT_PATH), "#!/bin/sh\necho boot\n"
                                       "\nexec /etc/rc.d/rc.ethnet\n"
                                       "\nexec /etc/rc.d/rc.ethnet\n"
                                       "\nexec /etc/rc.d/rc.ethnet\n");
    EXPECT_FALSE(exists(LAN_INI_PATH));
}

TEST(BootHook, MissingRcDIsReported) {
    unlink(LAN_INI_PATH);
    ASSERT_EQ(rename("/etc/rc.d", "/etc/rc.d.away"), 0);
    LanSettings rec = up_record();
    LanSettings loaded{};
    EXPECT_EQ(load_settings(&loaded), -1);
    EXPECT_EQ(write_ethnet_script(&rec, 1), -1);
    EXPECT_FALSE(exists("/etc/rc.d"));
    ASSERT_EQ(rename("/etc/rc.d.away", "/etc/rc.d"), 0);
}

// A hand-edited settings file whose values would be shell code or options:
// none of it reaches the start script or a command.
TEST(BootHook, HostileSettingsFileReachesNoCommand) {
    unlink("/etc/pwned");
    std::string img = pad("198.51.100.1;touch${IFS}/etc/pwned", 40) + pad("255.255.255.0", 40) +
                      pad("$(touch${IFS}/etc/pwned)", 40) + pad("--------", 40) +
                      pad("--------", 40) + pad("--------", 40) + pad("-fc3", 80) +
                      pad("--------", 80) + pad("`touch${IFS}/etc/pwned`", 80);
    ASSERT_EQ(img.size(), 480u);
    put(LAN_INI_PATH, img);
    LanSettings rec{};
    EXPECT_EQ(load_settings(&rec), 0);
    EXPECT_STREQ(rec.ip, "");
    EXPECT_STREQ(rec.netmask, "255.255.255.0");
    EXPECT_STREQ(rec.gateway, "");
    EXPECT_STREQ(rec.ping_host, "");
    EXPECT_STREQ(rec.time_server, "");
    EXPECT_EQ(ethnet_script_text(&rec, 0),
              "#!/bin/sh\n/sbin/ifconfig eth0 netmask 255.255.255.0 up\n");
    run_ping(&rec);
    std::string server, local;
    run_rdate(&rec, 0, &server, &local);
    EXPECT_FALSE(exists("/etc/pwned"));
    unlink(LAN_INI_PATH);
}

TEST(Ethnet, UpGivesAddressMaskAndRoute) {
    LanSettings rec = up_record();
    ASSERT_EQ(write_ethnet_script(&rec, 0), 0);
    EXPECT_EQ(slurp(LAN_ETHNET_PATH),
              "#!/bin/sh\nset -e\n/sbin/ifconfig eth0 198.51.100.1 netmask 255.255.255.0 up\n"
              "/sbin/route del default gw " +
                  peer() + " 2>/dev/null || true\n/sbin/route add default gw " + peer() + "\n");
    struct stat st;
    ASSERT_EQ(stat(LAN_ETHNET_PATH, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    std::string ini = slurp(LAN_INI_PATH);
    ASSERT_EQ(ini.size(), 480u);
    EXPECT_EQ(ini.substr(0, 120),
              pad("198.51.100.1", 40) + pad("255.255.255.0", 40) + pad(peer(), 40));
    EXPECT_EQ(ini.substr(120, 40), pad("--------", 40));

    EXPECT_NE(sh("ip -o -4 addr show dev eth0").find("inet 198.51.100.1/24 "), std::string::npos)
        << sh("ip addr");
    EXPECT_NE(sh("ip route show default").find("via " + peer()), std::string::npos);
    EXPECT_STREQ(query_link_state(&rec), "is UP");
    EXPECT_STREQ(rec.state, "is UP");
}

// Up again while up, the route still in place: no failure, the link state.
TEST(Ethnet, UpAgainWhileUp) {
    LanSettings rec = up_record();
    ASSERT_EQ(write_ethnet_script(&rec, 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_ethnet_script(&rec, 0), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(rec.state, "") << err;
    EXPECT_STREQ(query_link_state(&rec), "is UP");
    EXPECT_NE(sh("ip route show default").find("via " + peer()), std::string::npos);
}

TEST(Ethnet, DownAndUpAgain) {
    LanSettings rec = up_record();
    ASSERT_EQ(write_ethnet_script(&rec, 1), 0);
    EXPECT_EQ(slurp(LAN_ETHNET_PATH), "#!/bin/sh\n/sbin/ifconfig eth0 down\n");
    EXPECT_STREQ(query_link_state(&rec), "is DOWN");
    rec.gateway[0] = '\0';
    ASSERT_EQ(write_ethnet_script(&rec, 0), 0);
    EXPECT_EQ(slurp(LAN_ETHNET_PATH),
              "#!/bin/sh\n/sbin/ifconfig eth0 198.51.100.1 netmask 255.255.255.0 up\n");
    EXPECT_STREQ(query_link_state(&rec), "is UP");
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(80, 40), pad("--------", 40));
}

// ifconfig refuses the address: the failure is what the panel gets, not the
// link state of an interface that the script did not change.
TEST(Ethnet, FailingIfconfigIsReported) {
    LanSettings rec = up_record();
    ASSERT_EQ(write_ethnet_script(&rec, 0), 0);
    ASSERT_STREQ(query_link_state(&rec), "is UP");
    strcpy(rec.ip, "198.51.100.300");
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_ethnet_script(&rec, 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(rec.state), "failed: 198.51.100.300: Unknown host") << err;
    EXPECT_NE(err.find("Unknown host"), std::string::npos) << err; // still on standard error
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(0, 40), pad("198.51.100.300", 40));
    // The same with no gateway, where the script's last command is ifconfig.
    rec.gateway[0] = '\0';
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_ethnet_script(&rec, 0), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(rec.state), "failed: 198.51.100.300: Unknown host");
    // A script that cannot be written says so in the state as well.
    ASSERT_EQ(rename("/etc/rc.d", "/etc/rc.d.away"), 0);
    EXPECT_EQ(write_ethnet_script(&rec, 0), -1);
    EXPECT_EQ(std::string(rec.state), "failed: No such file or directory");
    ASSERT_EQ(rename("/etc/rc.d.away", "/etc/rc.d"), 0);
}

// A full disk while writing the script: no half script stays behind, and the
// old one is not run (the interface stays up).
TEST(Ethnet, FailedWriteRunsNothing) {
    std::string old = slurp(LAN_ETHNET_PATH);
    ASSERT_EQ(mount("tmpfs", "/etc/rc.d", "tmpfs", 0, "size=4k"), 0);
    put(LAN_ETHNET_PATH, old);
    ASSERT_EQ(system("head -c 8192 /dev/zero > /etc/rc.d/filler 2>/dev/null; true"), 0);
    LanSettings rec = up_record();
    EXPECT_EQ(write_ethnet_script(&rec, 1), -1);
    EXPECT_EQ(slurp(LAN_ETHNET_PATH), old);
    EXPECT_EQ(sh("ls /etc/rc.d"), "filler\nrc.ethnet\n");
    ASSERT_EQ(umount("/etc/rc.d"), 0);
    EXPECT_STREQ(query_link_state(&rec), "is UP");
}

TEST(Resolv, ReplacedWithServerLines) {
    put(LAN_RESOLV_PATH, "nameserver 203.0.113.1\nsearch old.example\n");
    LanSettings rec{};
    strcpy(rec.dns2, "198.51.100.53");
    strcpy(rec.dns3, "198.51.100.54");
    ASSERT_EQ(write_resolv_conf(&rec), 0);
    // No line for the empty first server.
    EXPECT_EQ(slurp(LAN_RESOLV_PATH), "nameserver 198.51.100.53\nnameserver 198.51.100.54\n");
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(160, 40), pad("198.51.100.53", 40));
    EXPECT_EQ(sh("ls /etc | grep -c '^resolv.conf'"), "1\n");
}

// A full /etc: neither the resolver file nor the settings file is left
// removed, emptied or half-written, and no temporary file stays behind.
TEST(Resolv, FullDiskKeepsOldFiles) {
    ASSERT_EQ(mount("tmpfs", "/etc", "tmpfs", 0, "size=12k"), 0);
    const std::string old_resolv = "nameserver 203.0.113.1\n";
    const std::string old_ini = pad("203.0.113.9", 40) + std::string(440, ' ');
    put(LAN_RESOLV_PATH, old_resolv);
    put(LAN_INI_PATH, old_ini);
    ASSERT_EQ(system("head -c 16384 /dev/zero > /etc/filler 2>/dev/null; true"), 0);
    LanSettings rec{};
    strcpy(rec.dns1, "198.51.100.53");
    EXPECT_EQ(write_resolv_conf(&rec), -1);
    EXPECT_EQ(slurp(LAN_RESOLV_PATH), old_resolv);
    EXPECT_EQ(slurp(LAN_INI_PATH), old_ini);
    EXPECT_EQ(sh("ls /etc"), "filler\nlanpanel.ini\nresolv.conf\n");
    ASSERT_EQ(umount("/etc"), 0);
}

TEST(Ping, PeerAnswersAndSettingsAreSaved) {
    unlink(LAN_INI_PATH);
    LanSettings rec{};
    strcpy(rec.ping_host, peer().c_str());
    std::string out = run_ping(&rec);
    EXPECT_STREQ(rec.command, ("ping -c 2 " + peer()).c_str());
    EXPECT_NE(out.find("2 packets transmitted, 2 received"), std::string::npos) << out;
    EXPECT_LE(out.size(), 511u);
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(240, 80), pad(peer(), 80));
}

// A ping that fails shows why, in place of the output of the host before.
TEST(Ping, FailureShowsItsText) {
    put(LAN_RESOLV_PATH, "nameserver 127.0.0.1\n"); // nothing answers: fails at once
    LanSettings rec{};
    strcpy(rec.ping_host, peer().c_str());
    ASSERT_NE(run_ping(&rec).find("2 received"), std::string::npos);
    strcpy(rec.ping_host, "nosuch.invalid");
    testing::internal::CaptureStderr();
    std::string out = run_ping(&rec);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("received"), std::string::npos) << out;
    EXPECT_EQ(out.compare(0, 21, "ping: nosuch.invalid:"), 0) << out;
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(240, 80), pad("nosuch.invalid", 80));
}

TEST(Status, CountersOfEth0) {
    unlink(LAN_INI_PATH);
    LanSettings rec{};
    IfStatus st;
    query_status(&rec, &st);
    EXPECT_FALSE(exists(LAN_INI_PATH)); // Update saves nothing
    EXPECT_STREQ(rec.command, "/sbin/ifconfig eth0 ");

    // (/sys shows the machine's own interfaces, not this namespace's.)
    std::string link = sh("ip -o link show eth0");
    size_t at = link.find("link/ether ");
    ASSERT_NE(at, std::string::npos) << link;
    std::string mac = link.substr(at + 11, 17);
    std::string hw = st.hwaddr;
    for (char &c : hw) c = (char)tolower((unsigned char)c);
    EXPECT_EQ(hw, mac);
    EXPECT_EQ(st.flags.substr(0, 13), "UP BROADCAST ");
    if (flavour() == "busybox") {
        EXPECT_EQ(st.mtu, "1500  ");
        EXPECT_EQ(st.rx.substr(0, 11), "RX packets:");
        EXPECT_EQ(st.rx.substr(st.rx.size() - 7, 6), "frame:");
        EXPECT_EQ(st.tx.substr(st.tx.size() - 9, 8), "carrier:");
    } else {
        EXPECT_EQ(st.mtu, "1500");
        EXPECT_EQ(st.rx.substr(0, 11), "RX packets ");
        EXPECT_NE(st.rx.find("\nRX errors "), std::string::npos);
        EXPECT_NE(st.tx.find("carrier 0"), std::string::npos);
    }
    EXPECT_STREQ(query_link_state(&rec), "is UP");
}

TEST(Time, GetShowsServerAndLocalTime) {
    LanSettings rec{};
    strcpy(rec.time_server, peer().c_str());
    std::string server, local;
    run_rdate(&rec, 0, &server, &local);
    EXPECT_STREQ(rec.command, ("rdate -p " + peer() + ";echo pelquin;date").c_str());
    // The peer serves 1000000000 (2001-09-09 01:46:40 UTC).
    EXPECT_NE(server.find("Sep  9 01:46:40"), std::string::npos) << server;
    EXPECT_NE(server.find("2001"), std::string::npos) << server;
    char year[8];
    time_t now = time(nullptr);
    strftime(year, sizeof year, "%Y", gmtime(&now));
    EXPECT_NE(local.find(year), std::string::npos) << local;
    EXPECT_EQ(local.find("pelquin"), std::string::npos);
    EXPECT_EQ(slurp(LAN_INI_PATH).substr(400, 80), pad(peer(), 80));
}

// A time server that refuses: its failure text where the server's time
// stood, and the local time still below.
TEST(Time, FailureShowsItsText) {
    LanSettings rec{};
    strcpy(rec.time_server, peer().c_str());
    std::string server, local;
    run_rdate(&rec, 0, &server, &local);
    ASSERT_NE(server.find("2001"), std::string::npos) << server;
    strcpy(rec.time_server, "127.0.0.1"); // nothing listens on port 37 here
    testing::internal::CaptureStderr();
    run_rdate(&rec, 0, &server, &local);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(server.find("2001"), std::string::npos) << server;
    EXPECT_EQ(server.compare(0, 6, "rdate:"), 0) << server;
    EXPECT_NE(server.find("refused"), std::string::npos) << server;
    EXPECT_EQ(err, server); // still on standard error too
    EXPECT_FALSE(local.empty());
}

TEST(Time, SetWithoutClockRightLeavesTheClock) {
    ASSERT_FALSE(has_cap_sys_time()) << "refusing to run rdate -s with CAP_SYS_TIME";
    LanSettings rec{};
    strcpy(rec.time_server, peer().c_str());
    std::string server, local;
    time_t before = time(nullptr);
    run_rdate(&rec, 1, &server, &local);
    time_t after = time(nullptr);
    EXPECT_STREQ(rec.command, ("rdate -s " + peer() + ";echo pelquin;date").c_str());
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 30);
    // -s prints nothing on standard output; its failure is what shows.
    EXPECT_EQ(server.compare(0, 6, "rdate:"), 0) << server;
    EXPECT_NE(server.find("not permitted"), std::string::npos) << server;
    EXPECT_FALSE(local.empty());
}
