// sysfiles.h - the system files the panel generates: the start script /etc/rc.d/rc.ethnet
// (run at boot through the line the panel appends to /etc/rc.d/rc.sysinit)
// and the resolver file /etc/resolv.conf.
#pragma once

#include <string>

#include "settings.h"

extern const char LAN_ETHNET_PATH[];  // "/etc/rc.d/rc.ethnet"
extern const char LAN_SYSINIT_PATH[]; // "/etc/rc.d/rc.sysinit"
extern const char LAN_RESOLV_PATH[];  // "/etc/resolv.conf"
extern const char LAN_BOOT_HOOK[];    // "\nexec /etc/rc.d/rc.ethnet\n"

// Text of the start script: down = 0 brings eth0 up with the record's address
// and netmask and, when a gateway is set, (re)places the default route,
// stopping at the first command that fails; down = 1 takes eth0 down.
std::string ethnet_script_text(const LanSettings *rec, int down);

// Text of the resolver file: a line for each name server that is set.
std::string resolv_conf_text(const LanSettings *rec);

// Appends LAN_BOOT_HOOK to LAN_SYSINIT_PATH. Returns 1 (the value
// load_settings passes on), or -1 with a message when the file can't be
// written (for instance when /etc/rc.d is missing).
int append_boot_hook();

// Replaces the start script, saves the settings, makes the script executable
// (chmod through the shell) and runs it, waiting for each. Returns 0 when the
// script ran and succeeded (see run_failed). Returns -1 when it could not be
// written (a message says so, and it is not run) or when it failed; either
// way rec->state then holds a "failed: ..." text for the Interface output
// in place of the link state.
int write_ethnet_script(LanSettings *rec, int down);

// Replaces the resolver file and saves the settings. Returns 0, or -1 when
// the file could not be written (the old one then stays in place).
int write_resolv_conf(LanSettings *rec);
