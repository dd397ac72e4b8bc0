// panel.h - the network panel window: 171x202, five tab pages (IPConf, DNS, Ping,
// Status, NTime), "Exit" and the about button.
#pragma once

#include "settings.h"

class Fl_Window;

// Builds the window with rec as its user data; loads the settings into rec
// and asks ifconfig for the link state on the way. The window and rec live
// until the program ends. Returns the window (not yet shown).
Fl_Window *build_panel(LanSettings *rec);

// The about button's action: shows the next label of its cycle.
void cycle_about(LanSettings *rec);
