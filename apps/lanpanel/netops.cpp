#include "netops.h"

#include <cstdio>

#include "runner.h"

namespace {

// Runs rec->command unless `word` (a host taken into it) breaks the input
// rule, which only a corrupted record could do; then nothing runs.
void capture(Lan_Settings *rec, const char *word, size_t limit, char out[LAN_CAPTURE]) {
    out[0] = '\0';
    if (word && !lan_value_ok(word, limit)) return;
    run_captured(rec->command, out, LAN_CAPTURE);
}

} // namespace

const char *query_link_state(Lan_Settings *rec) {
    char out[LAN_CAPTURE];
    snprintf(rec->command, sizeof rec->command, "/sbin/ifconfig eth0");
    capture(rec, nullptr, 0, out);
    snprintf(rec->state, sizeof rec->state, "%s", link_state_text(out));
    return rec->state;
}

void query_status(Lan_Settings *rec, If_Status *st) {
    char out[LAN_CAPTURE];
    snprintf(rec->command, sizeof rec->command, "/sbin/ifconfig eth0 ");
    capture(rec, nullptr, 0, out);
    parse_status(out, st);
}

std::string run_ping(Lan_Settings *rec) {
    char out[LAN_CAPTURE];
    snprintf(rec->command, sizeof rec->command, "ping -c 2 %s", rec->ping_host);
    capture(rec, rec->ping_host, LAN_LONG - 1, out);
    save_settings(rec);
    return out;
}

void run_rdate(Lan_Settings *rec, int set, std::string *server, std::string *local) {
    char out[LAN_CAPTURE];
    snprintf(rec->command, sizeof rec->command, "rdate %s %s;echo %s;date", set ? "-s" : "-p",
             rec->time_server, TIME_MARKER);
    capture(rec, rec->time_server, LAN_LONG - 1, out);
    split_time_output(out, server, local);
    save_settings(rec);
}
