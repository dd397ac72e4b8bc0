// netops.cpp - interface state, ping and the time server, through the command runner.
#include "netops.h"

#include <cstdio>
#include <cstring>

#include "runner.h"

namespace {

// Runs rec->command unless `word` (a host taken into it) breaks the input
// rule, which only a corrupted record could do; then nothing runs.
void capture(LanSettings *rec, const char *word, size_t limit, LanOutput *r) {
    memset(r, 0, sizeof *r);
    r->status = -1;
    if (word && !lan_value_ok(word, limit)) return;
    run_command(rec->command, r);
}

// What a command printed, and after it what it said on standard error, so a
// failure shows its own words rather than an empty page.
std::string with_errors(const std::string &shown, const LanOutput *r) {
    if (!r->err[0]) return shown;
    std::string s = shown;
    if (!s.empty() && s.back() != '\n') s += '\n';
    return s + r->err;
}

} // namespace

const char *query_link_state(LanSettings *rec) {
    LanOutput r;
    snprintf(rec->command, sizeof rec->command, "/sbin/ifconfig eth0");
    capture(rec, nullptr, 0, &r);
    snprintf(rec->state, sizeof rec->state, "%s", link_state_text(r.out));
    return rec->state;
}

void query_status(LanSettings *rec, IfStatus *st) {
    LanOutput r;
    snprintf(rec->command, sizeof rec->command, "/sbin/ifconfig eth0 ");
    capture(rec, nullptr, 0, &r);
    parse_status(r.out, st);
}

std::string run_ping(LanSettings *rec) {
    LanOutput r;
    snprintf(rec->command, sizeof rec->command, "ping -c 2 %s", rec->ping_host);
    capture(rec, rec->ping_host, LAN_LONG - 1, &r);
    save_settings(rec);
    if (run_failed(&r) && !r.out[0] && !r.err[0]) {
        char text[LAN_SHORT];
        failure_text(&r, text, sizeof text);
        return text;
    }
    return with_errors(r.out, &r);
}

void run_rdate(LanSettings *rec, int set, std::string *server, std::string *local) {
    LanOutput r;
    snprintf(rec->command, sizeof rec->command, "rdate %s %s;echo %s;date", set ? "-s" : "-p",
             rec->time_server, TIME_MARKER);
    capture(rec, rec->time_server, LAN_LONG - 1, &r);
    split_time_output(r.out, server, local);
    // Only rdate writes to standard error here (echo and date do not fail),
    // and it says there why it failed.
    *server = with_errors(*server, &r);
    save_settings(rec);
}
