// netops.h - the panel's operations that run a system command and read its output:
// interface state and counters (ifconfig), ping and the time server (rdate).
// Each builds its command into rec->command. Results are handed back for the
// window to show.
#pragma once

#include <string>

#include "ifparse.h"
#include "settings.h"

// Runs "/sbin/ifconfig eth0"; stores "is UP" or "is DOWN" in rec->state and
// returns rec->state.
const char *query_link_state(LanSettings *rec);

// Runs "/sbin/ifconfig eth0 " and updates st (fields whose markers are
// missing keep their values). Does not save the settings.
void query_status(LanSettings *rec, IfStatus *st);

// Runs "ping -c 2 HOST" and returns its output (at most 511 bytes) followed
// by what it wrote to standard error, so that a failed ping shows why
// ("failed: exit status N" when it said nothing at all); then saves the
// settings.
std::string run_ping(LanSettings *rec);

// Runs "rdate -p SERVER;echo pelquin;date" (set = 0) or with "-s" (set = 1)
// and splits its output into the server's time and the local time (see
// split_time_output); what rdate wrote to standard error (why it failed)
// follows the server's time. Then saves the settings.
void run_rdate(LanSettings *rec, int set, std::string *server, std::string *local);
