// device.h - the device's screen geometry, read by the session manager,
// the window-manager stand-in and the programs alike.
#pragma once

// The touch screen.
#define DEVICE_SCREEN_W 160
#define DEVICE_SCREEN_H 240

// Every PDA window of the programs: the screen's width, the height above
// the bottom strip.
#define DEVICE_WINDOW_W 160
#define DEVICE_WINDOW_H 220
