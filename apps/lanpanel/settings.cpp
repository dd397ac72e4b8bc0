// settings.cpp - the settings record, its input rule and the fixed-width settings file.
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <orglib/files.h>
#include <orglib/msg.h>

#include "say.h"
#include "sysfiles.h"

const char LAN_INI_PATH[] = "/etc/lanpanel.ini";

static const char EMPTY_MARK[] = "--------";

namespace {

struct Field {
    size_t offset; // into LanSettings
    size_t size;   // bytes of the record field and width in the file
};

// File order of the nine stored fields.
const Field FIELDS[] = {
    {offsetof(LanSettings, ip), LAN_SHORT},         {offsetof(LanSettings, netmask), LAN_SHORT},
    {offsetof(LanSettings, gateway), LAN_SHORT},    {offsetof(LanSettings, dns1), LAN_SHORT},
    {offsetof(LanSettings, dns2), LAN_SHORT},       {offsetof(LanSettings, dns3), LAN_SHORT},
    {offsetof(LanSettings, ping_host), LAN_LONG},   {offsetof(LanSettings, reserved), LAN_LONG},
    {offsetof(LanSettings, time_server), LAN_LONG},
};
const int NFIELDS = sizeof FIELDS / sizeof FIELDS[0];

char *field_of(LanSettings *rec, int i) {
    return reinterpret_cast<char *>(rec) + FIELDS[i].offset;
}

bool allowed(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':';
}

bool blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool lan_value_ok(const char *text, size_t limit) {
    size_t n = 0;
    for (const char *p = text; *p; p++, n++)
        if (n >= limit || !allowed((unsigned char)*p)) return false;
    return text[0] != '-';
}

int lan_set_field(char *field, size_t size, const char *text) {
    if (!lan_value_ok(text, size - 1)) return -1;
    memcpy(field, text, strlen(text) + 1);
    return 0;
}

void format_settings(LanSettings *rec, char out[LAN_INI_SIZE + 1]) {
    char *p = out;
    for (int i = 0; i < NFIELDS; i++) {
        char *f = field_of(rec, i);
        if (strcmp(f, EMPTY_MARK) == 0) f[0] = '\0';
        const char *v = f[0] ? f : EMPTY_MARK;
        int w = (int)FIELDS[i].size;
        p += snprintf(p, (size_t)w + 1, "%*.*s", w, w, v);
    }
}

int parse_settings(LanSettings *rec, const char *text, size_t len) {
    const char *p = text, *end = text + len;
    for (int i = 0; i < NFIELDS; i++) {
        // One blank-separated word per field, leading white space skipped.
        while (p < end && blank((unsigned char)*p)) p++;
        if (p == end) return i;
        const char *w = p;
        while (p < end && !blank((unsigned char)*p)) p++;
        // A word longer than its field is taken whole and refused: were only
        // the field's width taken, its tail would become the next field and
        // every later value would shift by one.
        std::string word(w, (size_t)(p - w));
        char *f = field_of(rec, i);
        if (word == EMPTY_MARK) {
            f[0] = '\0';
        } else if (word.find('\0') != std::string::npos ||
                   lan_set_field(f, FIELDS[i].size, word.c_str()) < 0) {
            // Only a hand-edited file gets here; its value must not reach a
            // command or the start script.
            msg_error("%s: value %d refused", LAN_INI_PATH, i + 1);
            f[0] = '\0';
        }
    }
    return NFIELDS;
}

int save_settings(LanSettings *rec) {
    char buf[LAN_INI_SIZE + 1];
    format_settings(rec, buf);
    // A mode the administrator gave the file survives a save; as a system
    // file under /etc, a link planted at its path is replaced, not followed.
    return replace_file(LAN_INI_PATH, buf, LAN_INI_SIZE, 0644, REPLACE_KEEP_MODE);
}

int load_settings(LanSettings *rec) {
    lan_say("Init !!!!!! ok \n");
    FILE *f = fopen(LAN_INI_PATH, "r");
    if (!f) {
        if (errno != ENOENT) {
            msg_perror("can't read %s", LAN_INI_PATH);
            return -1;
        }
        return append_boot_hook();
    }
    // The file is 480 bytes; a longer one is read as far as nine words go,
    // which a sane file reaches long before this cap.
    std::string data;
    char chunk[4096];
    size_t n;
    while (data.size() < 65536 && (n = fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
    fclose(f);
    parse_settings(rec, data.data(), data.size());
    lan_say("ip= %sb\n", rec->ip);
    lan_say("mask= %sb\n", rec->netmask);
    return 0;
}
