/* launch_menu.h - the menu behind the bar's "Zu" button. */
#ifndef ZUSM_LAUNCH_MENU_H
#define ZUSM_LAUNCH_MENU_H

/* Builds the menu afresh (the "Window" submenu of running clients, then the
 * program tree of ~/.wmx/), pulls it down from the bar window that got the
 * current event, and runs the picked item: raises a client window, or
 * launches a program (directly when its path contains "Terminal", else
 * through rerun_or_run) after showing its name in the launch notice. */
void open_launch_menu(void);

/* Starts path as the menu does: execling for a path containing "Terminal",
 * rerun_or_run otherwise.  Returns what that call returned. */
int launch_program_path(const char *path);

#endif
