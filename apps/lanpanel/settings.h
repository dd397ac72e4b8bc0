// settings.h - the panel's settings record and its fixed-width file /etc/lanpanel.ini.
//
// The file is 480 bytes of text without a newline: nine fields, each value
// right-justified in its field and padded on the left with blanks, an empty
// value written as "--------":
//   0 IP address (40)     40 netmask (40)        80 gateway (40)
// 120 name server 1 (40) 160 name server 2 (40) 200 name server 3 (40)
// 240 ping host (80)     320 reserved (80)     400 time server (80)
#pragma once

#include <cstddef>

enum {
    LAN_SHORT = 40,    // address fields: at most 39 characters
    LAN_LONG = 80,     // host fields: at most 79 characters
    LAN_COMMAND = 160, // "rdate -s " + 79 + ";echo pelquin;date" fits whole
    LAN_INI_SIZE = 480
};

// One static instance lives for the program's run. Texts are NUL-terminated
// and always single words drawn from the input alphabet (see lan_value_ok).
struct LanSettings {
    unsigned char about;       // about button's place in its cycle, 0..7
    char state[LAN_SHORT];     // "is UP" / "is DOWN"
    char spare[LAN_LONG];      // never shown
    char command[LAN_COMMAND]; // the last command built
    char ip[LAN_SHORT];
    char netmask[LAN_SHORT];
    char gateway[LAN_SHORT]; // optional
    char dns1[LAN_SHORT];
    char dns2[LAN_SHORT]; // optional
    char dns3[LAN_SHORT]; // optional
    char ping_host[LAN_LONG];
    char reserved[LAN_LONG]; // no input sets it; kept through the file
    char time_server[LAN_LONG];
};

extern const char LAN_INI_PATH[]; // "/etc/lanpanel.ini"

// The input rule: true when text has at most `limit` characters, each an
// ASCII letter, digit, '.', '-' or ':', and does not start with '-' (such a
// value would reach ping, rdate or ifconfig as an option). The empty text
// passes.
bool lan_value_ok(const char *text, size_t limit);

// Copies text into a record field of `size` bytes when it passes the input
// rule for size - 1 characters. Returns 0 when taken, -1 when the field was
// left as it was.
int lan_set_field(char *field, size_t size, const char *text);

// Fills out[0..479] with the file image of the record; out[480] = NUL.
// Fields that hold "--------" are emptied first (they are written as empty).
void format_settings(LanSettings *rec, char out[LAN_INI_SIZE + 1]);

// Reads a file image of len bytes into the record, field by field as
// blank-separated words (leading blanks skipped). Fields past the end of the
// text keep their values; "--------" reads as empty; a word that is longer
// than its field holds or breaks the input rule empties that field alone
// (the next word is the next field's), so no hand-edited file can bring a
// shell word or an option into a command, nor move a value into another
// field. Returns the number of fields read (0..9).
int parse_settings(LanSettings *rec, const char *text, size_t len);

// Rewrites LAN_INI_PATH from the record (replaced whole, never half-written).
// Returns 0, or -1 when it could not be written (the old file then stays).
int save_settings(LanSettings *rec);

// Writes "Init !!!!!! ok \n", then reads LAN_INI_PATH into the record. When
// the file is missing, appends the boot hook to /etc/rc.d/rc.sysinit instead
// and leaves the record empty. Returns 0 when the file was read, 1 when the
// hook was appended, -1 when neither worked (a message says why).
int load_settings(LanSettings *rec);
