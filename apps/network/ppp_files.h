// ppp_files.h - the pppd files made from a dial-up profile.
//
// A profile (~/.network/<name>, a harbel settings file) becomes five files
// under /etc/ppp: the options of the peer "network", its chat script, its
// name servers and the PAP and CHAP secrets. The *_text calls build the
// bytes without touching a file; the write_* calls put them in place; the
// set is removed again once pppd has read it.
//
// Profile values reach pppd's and chat's own parsers, so they are checked
// first: a value holding a carriage return, line feed or NUL, or a speed
// that is not all digits, is refused (PPP_BAD_VALUE) and nothing is written.
// Words that pppd or chat would split are quoted.
#pragma once

#include <harbel/settings.h>

#include <string>

// Results of write_peers_file and peers_text; the other writers give
// PPP_OK or PPP_OPEN_FAILED.
enum {
    PPP_OK = 0,
    PPP_OPEN_FAILED = 1, // errno tells why
    PPP_BAD_DEVICE = 2,  // device_type is none of the four kinds
    PPP_BAD_VALUE = 3,   // a value pppd or chat would misread
};

extern const char *const PPP_PEERS_PATH;  // /etc/ppp/peers/network
extern const char *const PPP_CHAT_PATH;   // /etc/ppp/chatscripts/network
extern const char *const PPP_RESOLV_PATH; // /etc/ppp/resolv/network
extern const char *const PPP_PAP_PATH;    // /etc/ppp/pap-secrets
extern const char *const PPP_CHAP_PATH;   // /etc/ppp/chap-secrets

// The first profile key whose value must not reach the files (see above),
// or NULL when every value is fine.
const char *profile_bad_key(const SettingsMap &profile);

// 1 for the device types that dial (SERIAL_MODEM, IRCOMM_MODEM and its old
// spelling IRCOM_MODEM), else 0.
int profile_dials(const SettingsMap &profile);

// The options file. Returns PPP_OK with out filled, PPP_BAD_DEVICE or
// PPP_BAD_VALUE (out then undefined).
int peers_text(const SettingsMap &profile, std::string &out);
// The chat script, the name-server file and the two secrets files (these
// two are empty when the profile has neither user name nor password, and
// are then left alone by the writers).
std::string chat_text(const SettingsMap &profile);
std::string resolv_text(const SettingsMap &profile);
std::string pap_text(const SettingsMap &profile);
std::string chap_text(const SettingsMap &profile);

// Replaces path with data through a temporary file in the same folder,
// created with mode (before the umask) and renamed over it, so pppd never
// reads half a file and a symbolic link planted at path is replaced, not
// followed. Returns 0, or -1 with errno.
int put_ppp_file(const char *path, const std::string &data, mode_t mode);

// The writers of the five files. The chat script and the secrets files get
// mode 0600, the other two 0644 less the umask.
int write_peers_file(const SettingsMap &profile);
int write_chat_script(const SettingsMap &profile);
int write_resolv_file(const SettingsMap &profile);
int write_pap_secrets(const SettingsMap &profile);
int write_chap_secrets(const SettingsMap &profile);

// Writes the whole set in order (options, chat script, name servers, PAP,
// CHAP); the first failure ends it. Returns 0, or -1 with message set to
// the text the window shows ("<path>:\n <error>", "Unsupported device
// type" or "Invalid profile value: <key>").
int write_ppp_files(const SettingsMap &profile, std::string &message);

// Deletes the files of the set that this process wrote since the last
// removal (never a system secrets file the profile did not replace); a
// failed deletion is reported on standard error as "<path>: <error>".
void remove_ppp_files();
