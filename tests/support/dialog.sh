# The device dialogs (lib/fltk/include/orglib/fl_dialog.h) seen and
# answered from a shell driver, through the X server: sourced by bash after
# tests/checks.sh, on the test's own Xvfb.
#
#   source "$(dirname "$0")/../../../tests/support/dialog.sh" || exit 1
#   w=$(dialog_wait)              # the id of the visible dialog, "" after 10 s
#   dialog_geometry "$w"          # dlg_x dlg_y dlg_w dlg_h as the server has them
#                                 # (and dlg_viewable, dlg_override: yes or no)
#   dialog_inside                 # 0 when it lies inside the work area
#   dialog_click "$w" 1           # click button 1 (0 is the rightmost)
#
# The dialogs' buttons are 48x20 in the bottom row, 4 pixels from the edges
# and apart, button 0 rightmost; the work area is read from device.h.

dialog_device_h=$(dirname "${BASH_SOURCE[0]}")/../../lib/include/orglib/device.h

# device_value NAME: a plain "#define NAME number" of device.h.
device_value() {
  sed -n "s/^#define $1 \([0-9][0-9]*\)\$/\1/p" "$dialog_device_h"
}

dialog_work_w=$(device_value DEVICE_SCREEN_W)
dialog_work_h=$(($(device_value DEVICE_SCREEN_H) - $(device_value DEVICE_BAR_H) - $(device_value DEVICE_BAR_GAP)))

# dialog_wait [NOT]: the id of a visible toolkit window other than NOT,
# waiting up to 10 s.
dialog_wait() {
  local w='' i
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --class FLTK 2>/dev/null | grep -vx "${1:-none}" | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# dialog_geometry ID: the window's place on the screen and size, from
# xwininfo (XGetWindowAttributes and XTranslateCoordinates); whether it is
# viewable and override-redirect (yes or no).
dialog_geometry() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null)
  dlg_viewable=no dlg_override=no
  grep -q '^ *Map State: IsViewable$' <<<"$info" && dlg_viewable=yes
  grep -q '^ *Override Redirect State: yes$' <<<"$info" && dlg_override=yes
  dlg_x=$(sed -n 's/^ *Absolute upper-left X: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  dlg_y=$(sed -n 's/^ *Absolute upper-left Y: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  dlg_w=$(sed -n 's/^ *Width: *\([0-9]*\)$/\1/p' <<<"$info")
  dlg_h=$(sed -n 's/^ *Height: *\([0-9]*\)$/\1/p' <<<"$info")
}

# dialog_inside: 0 when the last dialog_geometry lies inside the work area.
dialog_inside() {
  [ -n "${dlg_x:-}" ] && [ "$dlg_x" -ge 0 ] && [ "$dlg_y" -ge 0 ] &&
    [ $((dlg_x + dlg_w)) -le "$dialog_work_w" ] && [ $((dlg_y + dlg_h)) -le "$dialog_work_h" ]
}

# dialog_click ID N: an XTest press and release on button N of the dialog.
dialog_click() {
  dialog_geometry "$1"
  local x=$((dlg_x + dlg_w - 4 - 24 - $2 * 52)) y=$((dlg_y + dlg_h - 4 - 10))
  xdotool mousemove "$x" "$y" mousedown 1 mouseup 1
}
