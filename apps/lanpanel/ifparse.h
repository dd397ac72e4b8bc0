// ifparse.h - cutting the captured output of ifconfig and of the time command into the
// texts the panel shows. Pure functions on text; nothing here runs a command.
#pragma once

#include <string>

// "is UP" when the ifconfig output contains "UP" anywhere, else "is DOWN".
// Returns a static text.
const char *link_state_text(const char *out);

// The five texts of the Status page.
struct IfStatus {
    std::string hwaddr; // hardware address, 17 characters
    std::string flags;  // interface flags, or "DOWN"
    std::string mtu;
    std::string rx; // receive counters
    std::string tx; // transmit counters
};

// Updates from ifconfig output the fields whose markers it finds; the others
// keep their values. Understands both the classic layout ("HWaddr ...",
// "UP BROADCAST ...  MTU:1500  Metric:1", "RX packets:...") and the one of
// current net-tools ("flags=4163<UP,...>  mtu 1500", "ether ...",
// "RX packets 12  bytes ...").
void parse_status(const char *out, IfStatus *st);

// The marker line that the time command prints between rdate and date.
extern const char TIME_MARKER[]; // "pelquin"

// Splits the output of "rdate ...;echo pelquin;date" at the first line that
// is exactly the marker: server gets the text before that line, local the
// text after it. Returns 0; or -1 when there is no marker line, and then
// server gets the whole text and local is emptied.
int split_time_output(const char *out, std::string *server, std::string *local);
