// net_tool.h - starting the dial-up tool from the mail client, or showing
// the one that runs.
#pragma once

#include <string>

// Where a program of that name is found, as a shell finds it: a name with
// a '/' is itself, any other is looked up in each folder of PATH (an empty
// entry is the current folder; without PATH, /bin and /usr/bin). Returns
// the first executable regular file, or "" when there is none.
std::string program_on_path(const char *name);

// Starts "network" found on PATH through the single-instance launch, so a
// running instance is handed the start and shows its window instead of a
// second one starting. Waits for nothing. Returns the pid of the instance
// or of the started child; 0 when another launcher is busy with it; -1
// when none was found ("quillo: network: not found" on standard error) or
// the launch failed (the library says why).
int start_net_tool();
