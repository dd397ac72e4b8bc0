// config.cpp - reading and writing ~/.quillo.
#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <orglib/files.h>
#include <orglib/paths.h>

const char *const config_keys[CFG_SLOTS] = {
    "uname",    "email",      "servertype", "servername", "username",
    "password", "smtpserver", "mail_user",  "mail_host",  "keep_stat",
};

std::string config_path() {
    return home_path(".quillo");
}

void free_config(MailConfig *config) {
    *config = MailConfig();
}

void config_defaults(MailConfig *config) {
    free_config(config);
    for (int slot = 0; slot < CFG_SLOTS; slot++)
        if (slot != CFG_MAIL_HOST) config->put(slot, "");
    config->put(CFG_KEEP_STAT, "keep");
}

// The blanks of the "%s %[^\n]" pattern.
static bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

static void take_line(MailConfig *config, const char *line) {
    const char *p = line;
    while (blank(*p)) p++;
    if (!*p) return; // blanks only
    const char *key_end = p;
    while (*key_end && !blank(*key_end)) key_end++;
    std::string key(p, key_end);
    p = key_end;
    while (blank(*p)) p++;
    std::string value(p);

    if (key == "remotemailboxsize") {
        // Entries arrive one by one; nothing is reserved for the count,
        // so a huge number costs nothing.
        config->remote_count = atoi(value.c_str());
        if (config->remote_count < 0) config->remote_count = 0;
        config->remote.clear();
        return;
    }
    if (key.compare(0, 13, "remotemailbox") == 0 &&
        (int)config->remote.size() < config->remote_count)
        config->remote.push_back(value);
    for (int slot = 0; slot < CFG_SLOTS; slot++) {
        if (key.find(config_keys[slot]) != std::string::npos) {
            config->put(slot, value);
            break;
        }
    }
}

int read_config(const char *path, MailConfig *config) {
    free_config(config);
    FILE *f = fopen(path, "r");
    if (!f) {
        fputs("no config file", stdout);
        fflush(stdout);
        return 1;
    }
    // A longer line arrives in pieces, each taken as a line of its own.
    char buf[4096];
    while (fgets(buf, sizeof buf, f)) {
        size_t n = strlen(buf);
        if (n && buf[n - 1] == '\n') buf[--n] = 0;
        take_line(config, buf);
    }
    fclose(f);
    return 0;
}

int write_config(const char *path, const MailConfig &config) {
    std::string text;
    if (config.remote_count > 0) {
        text += "remotemailboxsize " + std::to_string(config.remote_count) + "\n";
        // Only the entries the file gave: an announced entry that never
        // came is not invented.
        for (const std::string &box : config.remote) text += "remotemailbox " + box + "\n";
    }
    for (int slot = 0; slot < CFG_SLOTS; slot++) {
        if (!config.present[slot]) continue;
        text += config_keys[slot];
        text += ' ';
        // A line break in a value would start a line of another key.
        for (char c : config.value[slot])
            if (c != '\n' && c != '\r') text += c;
        text += '\n';
    }
    // A new temporary file renamed over the old one: a crash leaves the old
    // settings, and the file is 0600 whatever mode it had.
    return replace_file(path, text.data(), text.size(), 0600, REPLACE_FOLLOW_LINK) == 0 ? 0 : 1;
}
