// config.h - the mail account in ~/.quillo: lines of a key, blanks and a
// value. The file holds the account password, so it is kept at mode 0600.
#pragma once

#include <string>
#include <vector>

// The ten settings, in the order of config_keys.
enum {
    CFG_UNAME,      // display name in the From header
    CFG_EMAIL,      // the user's address
    CFG_SERVERTYPE, // "pop3" or "imap"
    CFG_SERVERNAME, // incoming server
    CFG_USERNAME,   // account at the incoming server
    CFG_PASSWORD,   // empty: every retrieval asks for it
    CFG_SMTPSERVER, // outgoing server, port 25
    CFG_MAIL_USER,  // copy of email; its domain is the HELO name
    CFG_MAIL_HOST,  // kept, never used
    CFG_KEEP_STAT,  // "keep" leaves fetched mail on the server
    CFG_SLOTS
};

extern const char *const config_keys[CFG_SLOTS];

// A settings record. An absent slot is not written back; an empty one is
// written as its key and a blank. Readers see an absent slot as "".
struct MailConfig {
    bool present[CFG_SLOTS] = {};
    std::string value[CFG_SLOTS];
    // The remote mailbox list: the count the file announced and the
    // entries it gave (at most count). Read and written back, never used.
    int remote_count = 0;
    std::vector<std::string> remote;

    const std::string &get(int slot) const { return value[slot]; }
    void put(int slot, const std::string &text) {
        present[slot] = true;
        value[slot] = text;
    }
};

// The settings file's path, HOME + "/.quillo" ("" when HOME is unknown).
std::string config_path();

// Clears config, then reads the file at path into it. Returns 0 when the
// file was read (an empty file too), 1 when it cannot be opened; then
// "no config file" goes to standard output and config stays cleared.
int read_config(const char *path, MailConfig *config);

// Replaces the file at path with config, atomically and at mode 0600.
// Returns 0 when written, 1 when it could not be.
int write_config(const char *path, const MailConfig &config);

// The record a first start writes: every slot empty but mail_host (absent)
// and keep_stat ("keep"), no remote mailboxes.
void config_defaults(MailConfig *config);

// Releases the record's texts.
void free_config(MailConfig *config);
