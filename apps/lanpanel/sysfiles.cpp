// sysfiles.cpp - start script, resolver file and the boot hook.
#include "sysfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <orglib/files.h>
#include <orglib/msg.h>

#include "runner.h"
#include "say.h"

const char LAN_ETHNET_PATH[] = "/etc/rc.d/rc.ethnet";
const char LAN_SYSINIT_PATH[] = "/etc/rc.d/rc.sysinit";
const char LAN_RESOLV_PATH[] = "/etc/resolv.conf";
const char LAN_BOOT_HOOK[] = "\nexec /etc/rc.d/rc.ethnet\n";

std::string ethnet_script_text(const LanSettings *rec, int down) {
    std::string s = "#!/bin/sh\n";
    if (down) return s + "/sbin/ifconfig eth0 down\n";
    // "ifconfig eth0 ADDR MASK" would make the mask a second address; the
    // mask needs its keyword. Missing values are left out rather than
    // handing ifconfig an empty word.
    std::string ifconfig = "/sbin/ifconfig eth0";
    if (rec->ip[0]) ifconfig += std::string(" ") + rec->ip;
    if (rec->netmask[0]) ifconfig += std::string(" netmask ") + rec->netmask;
    ifconfig += " up\n";
    if (!rec->gateway[0]) return s + ifconfig;
    // A script's status is that of its last command, so it stops at the
    // first one that fails. The route is taken away first: a second Up
    // with the route still in place would fail on "File exists".
    std::string gw = rec->gateway;
    return s + "set -e\n" + ifconfig + "/sbin/route del default gw " + gw +
           " 2>/dev/null || true\n/sbin/route add default gw " + gw + "\n";
}

std::string resolv_conf_text(const LanSettings *rec) {
    // An empty server makes no line: a bare "nameserver " is no address.
    std::string s;
    if (rec->dns1[0]) s += std::string("nameserver ") + rec->dns1 + "\n";
    if (rec->dns2[0]) s += std::string("nameserver ") + rec->dns2 + "\n";
    if (rec->dns3[0]) s += std::string("nameserver ") + rec->dns3 + "\n";
    return s;
}

int append_boot_hook() {
    FILE *f = fopen(LAN_SYSINIT_PATH, "a+");
    if (!f) {
        msg_perror("No lanpanel.ini, and can't write %s", LAN_SYSINIT_PATH);
        return -1;
    }
    lan_say("No lanpanel.ini, so First Time you start lanpanel, wrote to /etc/rc.d/rc.sysinit");
    fputs(LAN_BOOT_HOOK, f);
    if (fclose(f) != 0) {
        msg_perror("error writing %s", LAN_SYSINIT_PATH);
        return -1;
    }
    return 1;
}

// The system files are replaced by regular files of their own: a link
// planted at one of these paths must not redirect the write elsewhere.
static int write_system_file(ReplaceFile *rf, const std::string &text) {
    if (write_all(rf->fd, text.data(), text.size()) < 0) {
        replace_abort(rf);
        return -1;
    }
    return replace_commit(rf);
}

static void set_failure(LanSettings *rec, const char *why) {
    snprintf(rec->state, sizeof rec->state, "failed: %s", why);
}

int write_ethnet_script(LanSettings *rec, int down) {
    ReplaceFile rf;
    // 0755 as the chmod below sets it; the file is executable from the start.
    if (replace_begin(&rf, LAN_ETHNET_PATH, 0755, 0) < 0) {
        set_failure(rec, strerror(errno));
        lan_say("NetConf: can't open file");
        return -1;
    }
    save_settings(rec);
    if (!down) {
        lan_say("write eth_setup");
        lan_say("ip= %sb\n", rec->ip);
        lan_say("mask= %sb\n", rec->netmask);
        lan_say("gate= %sb\n", rec->gateway);
    }
    if (write_system_file(&rf, ethnet_script_text(rec, down)) < 0) {
        // A half-written script must not run, now or at boot.
        set_failure(rec, strerror(errno));
        lan_say("NetConf:error during file operation");
        return -1;
    }
    snprintf(rec->command, sizeof rec->command, "chmod 755 %s", LAN_ETHNET_PATH);
    run_waited(rec->command);
    snprintf(rec->command, sizeof rec->command, "%s", LAN_ETHNET_PATH);
    LanOutput r;
    run_command(rec->command, &r);
    if (run_failed(&r)) {
        failure_text(&r, rec->state, sizeof rec->state);
        return -1;
    }
    return 0;
}

int write_resolv_conf(LanSettings *rec) {
    ReplaceFile rf;
    if (replace_begin(&rf, LAN_RESOLV_PATH, 0644, 0) < 0) return -1;
    save_settings(rec);
    if (write_system_file(&rf, resolv_conf_text(rec)) < 0) {
        lan_say("DNSConf:error during file operation");
        return -1;
    }
    return 0;
}
