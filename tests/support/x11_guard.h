// x11_guard.h - the display guard of every GoogleTest test that maps
// windows (organiser_x11_gtest links it in; nothing to call).
//
// Such tests move the pointer, type keys and map windows, so they run only
// on the Xvfb that tests/xvfb-run.sh started for this very run: a local
// display served by an Xvfb process whose parent is one of the test's
// ancestors. A desktop, Xephyr or another test's Xvfb is refused before
// the first test: "x11 test: refusing to run: <why>" on standard error and
// exit status 2 (tests/display_guard_test.sh checks exactly that).
#pragma once

// Why $DISPLAY is not this run's private Xvfb, or NULL when it is. The
// string is static; the guard calls it once before the first test.
const char *private_display_refusal();
