// ppp_files.cpp - the pppd options, chat script, name servers and secrets.
#include "ppp_files.h"

#include <orglib/files.h>
#include <orglib/msg.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

const char *const PPP_PEERS_PATH = "/etc/ppp/peers/network";
const char *const PPP_CHAT_PATH = "/etc/ppp/chatscripts/network";
const char *const PPP_RESOLV_PATH = "/etc/ppp/resolv/network";
const char *const PPP_PAP_PATH = "/etc/ppp/pap-secrets";
const char *const PPP_CHAP_PATH = "/etc/ppp/chap-secrets";

static const char *const ppp_paths[5] = {PPP_PEERS_PATH, PPP_CHAT_PATH, PPP_RESOLV_PATH,
                                         PPP_PAP_PATH, PPP_CHAP_PATH};
// Bit i set: this process wrote ppp_paths[i] since the last removal.
static unsigned written_mask;

static const std::string &get(const SettingsMap &p, const char *key) {
    return settings_get(p, key);
}

static long number(const std::string &s) {
    return strtol(s.c_str(), nullptr, 10);
}

static int script_length(const SettingsMap &p) {
    long n = number(get(p, "script_length"));
    // A step is a key of its own; more than this is no login script.
    if (n < 0) return 0;
    return n > 1000 ? 1000 : (int)n;
}

static std::string step_key(int i) {
    return "script_" + std::to_string(i);
}

const char *profile_bad_key(const SettingsMap &p) {
    // Only the values that go into a file are checked.
    static const char *const keys[] = {"device_type",
                                       "username",
                                       "password",
                                       "phone",
                                       "init_string",
                                       "speed",
                                       "flow_control",
                                       "dnstype",
                                       "dns1",
                                       "dns2",
                                       "ip",
                                       "assign_remote",
                                       "header_compression",
                                       "default_gateway",
                                       "script_length"};
    static std::string step;
    for (const char *k : keys)
        if (get(p, k).find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return k;
    for (int i = 0, n = script_length(p); i < n; i++) {
        step = step_key(i);
        if (get(p, step.c_str()).find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return step.c_str();
    }
    // pppd reads a bare number as the line speed; anything else would be
    // taken as an option or a device name.
    if (get(p, "speed").find_first_not_of("0123456789") != std::string::npos) return "speed";
    return nullptr;
}

enum Device { DEV_NONE, DEV_SERIAL_MODEM, DEV_SERIAL_DIRECT, DEV_IRCOMM_MODEM, DEV_IRCOMM_DIRECT };

static Device device_of(const SettingsMap &p) {
    const std::string &t = get(p, "device_type");
    if (t == "SERIAL_MODEM") return DEV_SERIAL_MODEM;
    if (t == "SERIAL_DIRECT") return DEV_SERIAL_DIRECT;
    if (t == "IRCOMM_MODEM" || t == "IRCOM_MODEM") return DEV_IRCOMM_MODEM;
    if (t == "IRCOMM_DIRECT") return DEV_IRCOMM_DIRECT;
    return DEV_NONE;
}

int profile_dials(const SettingsMap &p) {
    Device d = device_of(p);
    return d == DEV_SERIAL_MODEM || d == DEV_IRCOMM_MODEM;
}

// A word for pppd's option and secrets files: bare when pppd reads it as
// one word, else in double quotes with '\' and '"' escaped.
static std::string ppp_word(const std::string &s) {
    if (!s.empty() && s.find_first_of(" \t\"'\\#") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// The inside of a double-quoted secrets field.
static std::string secret_field(const std::string &s) {
    std::string q;
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q;
}

// The inside of a single-quoted chat string: a quote would end the string
// early and let the rest of the value be read as further chat words, so it
// goes in as chat's octal escape. Other escapes stay chat's to read.
static std::string chat_field(const std::string &s) {
    std::string q;
    for (char c : s) {
        if (c == '\'')
            q += "\\047";
        else
            q += c;
    }
    return q;
}

int peers_text(const SettingsMap &p, std::string &out) {
    if (profile_bad_key(p)) return PPP_BAD_VALUE;
    out = "noauth\n";
    switch (device_of(p)) {
    case DEV_SERIAL_MODEM: out += "hide-password\n/dev/ttyS0\nmodem\n"; break;
    case DEV_SERIAL_DIRECT: out += "/dev/ttyS0\nlocal\n"; break;
    case DEV_IRCOMM_MODEM:
    case DEV_IRCOMM_DIRECT: out += "/dev/ircomm\nmodem\n"; break;
    default: return PPP_BAD_DEVICE;
    }
    const std::string &user = get(p, "username");
    if (!user.empty() || !get(p, "password").empty())
        out += "user " + ppp_word(user) + "\nremotename network\n";
    out += "ipparam network\n";
    struct in_addr local;
    if (get(p, "dnstype") == "DYNAMIC") {
        out += "usepeerdns\n";
    } else if (!get(p, "ip").empty() && inet_aton(get(p, "ip").c_str(), &local)) {
        out += std::string(inet_ntoa(local)) + ":";
        if (number(get(p, "assign_remote")) == 0) {
            out += "\n";
        } else {
            // The peer is the next address; only the last octet moves.
            uint32_t h = ntohl(local.s_addr);
            struct in_addr remote;
            remote.s_addr = htonl((h & 0xFFFFFF00u) | ((h + 1) & 0xFFu));
            out += std::string(inet_ntoa(remote)) + "\n";
            out += "ipcp-accept-local\nipcp-accept-remote\n";
        }
    }
    out += "lock\nnodetach\n";
    out += "connect \"/usr/sbin/chat -v -f /etc/ppp/chatscripts/network\"\n";
    if (get(p, "header_compression") == "NO") out += "novj\n";
    out += get(p, "default_gateway") == "YES" ? "defaultroute\n" : "nodefaultroute\n";
    out += get(p, "speed") + "\n";
    const std::string &flow = get(p, "flow_control");
    if (flow == "CRTSCTS")
        out += "crtscts\n";
    else if (flow == "CDTRCTS")
        out += "cdtrcts\n";
    else if (flow == "XONXOFF")
        out += "xonxoff\n";
    else
        out += "nocrtscts\n";
    return PPP_OK;
}

// The text of a Sent or Wait_For step: after the prefix and the opening
// quote, up to the last double quote.
static std::string step_text(const std::string &step, size_t prefix) {
    std::string s = step;
    size_t q = s.rfind('"');
    if (q != std::string::npos) s.erase(q);
    if (s.size() <= prefix + 1) return "";
    return s.substr(prefix + 1);
}

std::string chat_text(const SettingsMap &p) {
    std::string out;
    if (profile_dials(p)) {
        out += "ABORT BUSY\nABORT 'NO CARRIER'\nABORT VOICE\nABORT 'NO DIALTONE'\n"
               "ABORT 'NO DIAL TONE'\nABORT 'NO ANSWER'\n";
        // The init string is chat's own text, so it may hold several
        // expect-send words; only an empty one is quoted, or the pairs after
        // it would shift by one.
        const std::string &init = get(p, "init_string");
        out += "'' " + (init.empty() ? std::string("''") : init) + "\n";
        out += "OK-AT-OK 'ATDT" + chat_field(get(p, "phone")) + "'\n";
        out += "CONNECT \\d\\c\n";
    }
    for (int i = 0, n = script_length(p); i < n; i++) {
        const std::string &step = get(p, step_key(i).c_str());
        if (step.compare(0, 5, "Sent ") == 0)
            out += "'' '" + chat_field(step_text(step, 5)) + "\\c'\n";
        else if (step.compare(0, 9, "Wait_For ") == 0)
            out += "'" + chat_field(step_text(step, 9)) + "' '\\c'\n";
        else if (step == "Sent_Password")
            out += "'' '\\q" + chat_field(get(p, "password")) + "\\c'\n";
        else if (step == "Sent_Username")
            out += "'' '" + chat_field(get(p, "username")) + "\\c'\n";
        else if (step == "Sent_Return")
            out += "'' '\\n'\n";
        else if (step == "Delay")
            out += "'' '\\d'\n";
    }
    return out;
}

std::string resolv_text(const SettingsMap &p) {
    std::string out;
    if (get(p, "dnstype") != "STATIC") return out;
    out += "nameserver " + get(p, "dns1") + "\n";
    struct in_addr a;
    if (inet_aton(get(p, "dns2").c_str(), &a)) out += "nameserver " + get(p, "dns2") + "\n";
    return out;
}

static bool has_secret(const SettingsMap &p) {
    return !get(p, "username").empty() || !get(p, "password").empty();
}

std::string pap_text(const SettingsMap &p) {
    if (!has_secret(p)) return "";
    std::string u = secret_field(get(p, "username")), w = secret_field(get(p, "password"));
    return "\"" + u + "\" network \"" + w + "\"\nnetwork \"" + u + "\" \"" + w + "\"\n";
}

std::string chap_text(const SettingsMap &p) {
    if (!has_secret(p)) return "";
    std::string u = secret_field(get(p, "username")), w = secret_field(get(p, "password"));
    return "\"" + u + "\" * \"" + w + "\"\n* \"" + u + "\" \"" + w + "\"\n";
}

int put_ppp_file(const char *path, const std::string &data, mode_t mode) {
    // Without REPLACE_KEEP_MODE the secrets stay 0600 even when an older
    // file was readable by others.
    return replace_file(path, data.data(), data.size(), mode, 0);
}

static int put_numbered(int i, const std::string &data, mode_t mode) {
    if (put_ppp_file(ppp_paths[i], data, mode) != 0) return PPP_OPEN_FAILED;
    written_mask |= 1u << i;
    return PPP_OK;
}

int write_peers_file(const SettingsMap &p) {
    std::string text;
    int r = peers_text(p, text);
    if (r != PPP_OK) return r;
    return put_numbered(0, text, 0644);
}

int write_chat_script(const SettingsMap &p) {
    return put_numbered(1, chat_text(p), 0600);
}
int write_resolv_file(const SettingsMap &p) {
    return put_numbered(2, resolv_text(p), 0644);
}

int write_pap_secrets(const SettingsMap &p) {
    return has_secret(p) ? put_numbered(3, pap_text(p), 0600) : PPP_OK;
}

int write_chap_secrets(const SettingsMap &p) {
    return has_secret(p) ? put_numbered(4, chap_text(p), 0600) : PPP_OK;
}

int write_ppp_files(const SettingsMap &p, std::string &message) {
    if (const char *bad = profile_bad_key(p)) {
        message = std::string("Invalid profile value: ") + bad;
        return -1;
    }
    int (*const writers[5])(const SettingsMap &) = {write_peers_file, write_chat_script,
                                                    write_resolv_file, write_pap_secrets,
                                                    write_chap_secrets};
    for (int i = 0; i < 5; i++) {
        int r = writers[i](p);
        if (r == PPP_OK) continue;
        if (r == PPP_BAD_DEVICE)
            message = "Unsupported device type";
        else
            message = std::string(ppp_paths[i]) + ":\n " + strerror(errno);
        return -1;
    }
    return 0;
}

void remove_ppp_files() {
    for (int i = 0; i < 5; i++) {
        if (!(written_mask & (1u << i))) continue;
        if (unlink(ppp_paths[i]) != 0 && errno != ENOENT) msg_perror("%s", ppp_paths[i]);
    }
    written_mask = 0;
}
