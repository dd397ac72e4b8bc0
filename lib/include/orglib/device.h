// device.h - the device's screen geometry, read by the session manager,
// the window-manager stand-in (session/zuwm-standin, generated from these
// lines: keep them "#define NAME number") and the programs alike.
#pragma once

// The touch screen.
#define DEVICE_SCREEN_W 160
#define DEVICE_SCREEN_H 240

// The launcher bar of the session manager: the whole screen wide, 25
// pixels high, in the screen's last 25 lines (y 215 to 239); its top lies
// DEVICE_BAR_GAP pixels below the work area.
#define DEVICE_BAR_H 25
#define DEVICE_BAR_GAP 2

// The work area: the screen less the strip the bar takes (213 pixels high).
// The window manager reports it, and the toolkit takes its screen height
// from it, so windows and dialogs stay above the bar.
#define DEVICE_WORK_H (DEVICE_SCREEN_H - DEVICE_BAR_H - DEVICE_BAR_GAP)

// Every PDA window of the programs: the screen's width, 220 high, with its
// bottom button bar of 16 (buttons of 32 x 16, the pager of 8 x 16).
#define DEVICE_WINDOW_W 160
#define DEVICE_WINDOW_H 220
#define DEVICE_BUTTON_BAR_H 16
#define DEVICE_BUTTON_W 32
#define DEVICE_PAGER_W 8
