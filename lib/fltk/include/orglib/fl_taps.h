// fl_taps.h - stylus taps on the small screen, for every window of a
// program. Once installed, before the toolkit hands an event to a window:
//
// - A release (or a drag) whose press this program never saw reaches no
//   widget. Such a release comes when the press went to another program's
//   window that closed on it: the release then falls on the window below.
// - The tap that opens a submenu picks nothing and leaves it open. On a
//   160-pixel screen a submenu has no room beside its parent and the
//   toolkit lays it over the parent, so the submenu item that now lies
//   under the tap would take the tap's press or release; and a press on
//   the title of a submenu already open closes the whole menu. So a press
//   at the place where the last move brought the pointer is not handed on
//   when a menu window opened after that move (the move opened it), and
//   neither is a release at the place of its press when a menu window
//   opened after that press. The next tap picks in the submenu.
//
// The filter knows this program's presses, not which widget took them: a
// release left by a press on another window of the same program, closed
// on it, still reaches the widget below. Widgets that must not act on it
// keep an Own_Press (harbel/own_press.h).
#pragma once

// Installs the filter (once; later calls do nothing). Chains to an event
// dispatch function installed before it.
void install_tap_filter();
