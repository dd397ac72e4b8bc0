#!/bin/bash
# A whole session under Xvfb, driven with xdotool: the window manager and
# start-up list, bar taps that launch once and then hand over, the bell,
# Escape and close requests, and the launch menu.
# Usage: session_e2e.sh ZUSM SOLO_PROBE WM_DELETE STANDIN_DIR BUILD [PROGRAM...]
#   (on $DISPLAY)  The build's programs are installed into a prefix of the
#   session's own, first on PATH, as scripts/run.sh does; the PROGRAMs (those
#   the build has) must be found there by name.
# Runs itself again inside a private mount namespace: /tmp is a tmpfs of its
# own (pid files, HOME) and /usr/bin/zuwm is bound to the stand-in there.
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
source "$(dirname "$0")/../../../tests/support/dialog.sh" || exit 1
# Everything below mounts over /tmp and /usr/bin and drives the display with
# xdotool: only in a private mount namespace, and only on an Xvfb started by
# whatever started this script (tests/xvfb-run.sh), never on a user's own
# display.
private_ns_require_own_xvfb
private_ns_enter -m -- "$@"
shift
zusm=$1 probe=$2 wm_delete=$3 standin=$4 build=$5
programs=()
for p in "${@:6}"; do [ -n "$p" ] && programs+=("$p"); done

# Private /tmp that still holds the X server's socket; the stand-in at
# /usr/bin/zuwm through an overlay that lives and dies with this namespace.
private_ns_tmp "$@"
private_ns_overlay /usr/bin
touch /usr/bin/zuwm && mount --bind "$standin/zuwm" /usr/bin/zuwm || exit 1
"$(dirname "$0")/../../../scripts/install-programs.sh" "$build" /tmp/prefix >/tmp/installed.log ||
  fatal "the build's programs could not be installed"
export PATH=/tmp/prefix/bin:$PATH

# Programs: three hand-over probes (own_probe with a SIGUSR1 handler of its
# own) and small scripts that log their starts, the signal mask of a
# program they run and where the system's programs are found by name.
mkdir -p /tmp/bin /tmp/home/.wmx/Games
cp "$probe" /tmp/bin/solo_probe
cp "$probe" /tmp/bin/other_probe
cp "$probe" /tmp/bin/own_probe
cp "$probe" /tmp/bin/deaf_probe
mark() {
  printf '#!/bin/sh\necho "%s $*" >>/tmp/launch.log\ngrep SigBlk /proc/self/status >>/tmp/masks.log\nfor p in %s; do command -v \"$p\"; done >/tmp/found.log\n' "$2" "${programs[*]:-true}" >"$1"
  chmod 755 "$1"
}
for p in startup-a startup-b startup-c; do mark /tmp/bin/$p $p; done
w=/tmp/home/.wmx
ln -s /tmp/bin/solo_probe $w/.to-do
ln -s /tmp/bin/other_probe $w/.contacts
ln -s /tmp/bin/own_probe $w/.schedule
ln -s /tmp/bin/deaf_probe $w/.notes
mark $w/Games/Chess Chess
mark $w/Games/cards cards
mark $w/calc calc
mark $w/Terminal Terminal
printf 'not a program\n' >$w/readme
{
  echo "/tmp/bin/startup-a first ignored"
  echo
  echo "   "
  echo "/tmp/bin/startup-b"
  echo "/tmp/bin/startup-a $(printf 'x%.0s' $(seq 140)) /tmp/bin/startup-c"
} >$w/.startup

export HOME=/tmp/home SOLO_PROBE_LOG=/tmp/probe.log ZUWM_STANDIN_LOG=/tmp/zuwm.log SOLO_PROBE_OWN=own_probe \
  SOLO_PROBE_DEAF=deaf_probe
bash "$standin/zuwm" --device-screen
xset b 50 400 100
cd /tmp/home
"$zusm" 2>/tmp/zusm.err &
zpid=$!
cleanup() {
  kill $zpid 2>/dev/null
  for f in /tmp/solo_probe.pid /tmp/other_probe.pid /tmp/own_probe.pid /tmp/deaf_probe.pid; do
    [ -s $f ] && kill "$(cat $f)" 2>/dev/null
  done
  [ -s /tmp/zuwm.log ] && kill "$(cut -d' ' -f1 /tmp/zuwm.log)" 2>/dev/null
  wait $zpid 2>/dev/null
}
at_exit cleanup

bar_window() { xdotool search --class zusm | while read -r id; do
  [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = 160x25 ] && echo "$id" && break
  done; }
have_bar() { [ -n "$(bar_window)" ]; }
wait_until 10 'have_bar' || fatal "no bar window: $(cat /tmp/zusm.err)"
bar=$(bar_window)
# While the window manager takes the bar into its frame, the bar's place
# can read off for a moment (seen 0,430 on a busy machine).
bar_place() { eval "$(xdotool getwindowgeometry --shell "$bar")"; echo "$X,$Y,$WIDTH,$HEIGHT"; }
wait_until 10 '[ "$(bar_place)" = 0,215,160,25 ]' && ok "bar at 0,215 160x25" || fail "bar geometry $(bar_place)"
bar_y=215
tap() { xdotool mousemove "$1" $((bar_y + 12)) click 1; }
# Buttons are 24 wide from x -10: "Zu" -10..13, "Co" 14..37, "To" 38..61,
# "Pl" 62..85, "Me" 86..109.
ZU=4 CO=26 TO=50 PL=74 ME=98

# --- window manager and start-up list
wait_until 5 'grep -q . /tmp/zuwm.log'
grep -qx '[0-9]* -cursor 255' /tmp/zuwm.log && ok "zuwm got -cursor 255" || fail "zuwm log: $(cat /tmp/zuwm.log)"
wait_until 5 'test "$(wc -l </tmp/launch.log)" -ge 2'
[ "$(sort /tmp/launch.log)" = "$(printf 'startup-a first\nstartup-b ')" ] \
  && ok "start-up programs launched" || fail "start-up launches: $(cat /tmp/launch.log)"
grep -qx 'zusm: soloexec /tmp/bin/startup-a first' /tmp/zusm.err && grep -qx 'zusm: soloexec /tmp/bin/startup-b ' /tmp/zusm.err \
  && ok "start-up lines logged" || fail "start-up log: $(cat /tmp/zusm.err)"
grep -qx 'zusm: .startup line too long, skipped' /tmp/zusm.err && ok "long start-up line skipped" || fail "no long-line report"
for p in "${programs[@]}"; do
  grep -qx "/tmp/prefix/bin/$p" /tmp/found.log && ok "a start-up program finds $p" \
    || fail "$p not found by name in the session: $(cat /tmp/found.log) (installed: $(cat /tmp/installed.log))"
done

# The stand-in gives the device's work area back once evilwm is up.
wait_until 10 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "evilwm not up"
wait_until 10 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 160, 213$"' || fail "work area: $(xprop -root _NET_WORKAREA)"
wait_until 5 'xwininfo -id "$bar" | grep -q IsViewable' || fail "the bar is not viewable"

# --- a bar tap starts the program once: pid file, /proc/<pid>/exe, bell, notice
bell() { xset q | sed -n 's/.*bell pitch: *\([0-9]*\) *bell duration: *\([0-9]*\).*/\1 \2/p'; }
[ "$(bell)" = "400 100" ] || fail "bell before the first tap: $(bell)"
tapped=$(date +%s%N)
tap $TO
wait_until 5 'test -s /tmp/solo_probe.pid' || fail "no /tmp/solo_probe.pid"
pid=$(cat /tmp/solo_probe.pid)
[ "$(basename "$(readlink /proc/$pid/exe)")" = solo_probe ] && ok "To started solo_probe ($pid)" \
  || fail "pid file $pid is not solo_probe"
wait_until 5 'grep -q . /tmp/probe.log'
[ "$(cat /tmp/probe.log)" = "$pid argc=1 /tmp/home/.wmx/.to-do" ] && ok "first callback" \
  || fail "probe log: $(cat /tmp/probe.log)"
[ "$(bell)" = "440 5" ] && ok "bell 440 Hz 5 ms" || fail "bell after tap: $(bell)"
notice() { for id in $(xdotool search --onlyvisible --class zusm); do
  [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')" = 100x18 ] && echo "$id"; done; }
have_notice() { [ -n "$(notice)" ]; }
wait_until 2 'have_notice' && ok "notice shown" || fail "no notice after a tap"
eval "$(xdotool getwindowgeometry --shell "$(notice | head -1)")"
[ "$X,$Y" = "30,136" ] || fail "notice at $X,$Y; $(xprop -root _NET_WORKAREA)"
windows_named() { xdotool search --onlyvisible --name "^$1\$" | wc -l; }
wait_until 2 'test "$(windows_named "\.to-do")" = 1' || fail "no .to-do window"

# notice_over NAME: the notice lies above the window named NAME (xwininfo's
# tree lists the root's children top first, each followed by what it holds).
notice_over() {
  local id order
  id=$(notice | head -1)
  [ -n "$id" ] || return 1
  order=$(xwininfo -root -tree | grep -oE "^ *($(printf '0x%x' "$id") |0x[0-9a-f]+ \"$1\")" |
    sed 's/^ *//; s/ .*//' | head -1)
  [ "$order" = "$(printf '0x%x' "$id")" ]
}
# notice_pixels: the black pixels, then the light grey to white ones (the
# text's, smoothed), of the screen where the notice is.
notice_pixels() {
  import -window root -crop 100x18+30+136 +repage -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-F]\{6\}' >/tmp/notice.txt
  echo "$(grep -c '#000000' /tmp/notice.txt) $(grep -c '^#\([89A-F][0-9A-F]\)\{3\}$' /tmp/notice.txt)"
}
# notice_held SINCE NAME: the notice is over NAME's window, and stays there
# until 2.5 s after SINCE (date +%s%N) with "To Do" drawn in white on black.
notice_held() {
  local since=$1 name=$2 lost=
  wait_until 3 "notice_over '$name'" || { fail "the notice is under $name"; return; }
  while [ $(($(date +%s%N) - since)) -lt 2500000000 ]; do
    notice_over "$name" || lost=1
    sleep 0.1
  done
  [ -z "$lost" ] && ok "the notice stayed over $name" || fail "$name came over the notice"
  read -r black light <<<"$(notice_pixels)"
  [ "$black" -ge 1200 ] && [ "$light" -ge 30 ] && ok "the notice shows its text on screen" ||
    fail "notice pixels: $black black, $light light"
}
notice_held "$tapped" '\.to-do'
no_notice() { [ -z "$(notice)" ]; }
wait_until 4 'no_notice' || fail "notice still shown"

# --- a second tap hands over to the same instance, which raises its window
tapped=$(date +%s%N)
tap $TO
wait_until 5 'test "$(wc -l </tmp/probe.log)" -ge 2'
[ "$(sed -n 2p /tmp/probe.log)" = "$pid argc=1 /tmp/home/.wmx/.to-do" ] && ok "second tap handed over" \
  || fail "probe log after second tap: $(cat /tmp/probe.log)"
[ "$(cat /tmp/solo_probe.pid)" = "$pid" ] && kill -0 "$pid" || fail "solo_probe pid changed"
notice_held "$tapped" '\.to-do'
n=$(windows_named '\.to-do')
[ "$n" = 1 ] && ok "one .to-do window" || fail "$n .to-do windows"
wait_until 4 'no_notice' && ok "notice hidden after 3 s" || fail "notice still shown"

# --- a second client for the Window submenu, on top of the first
tap $CO
wait_until 5 'test "$(windows_named "\.contacts")" = 1' || fail "no .contacts window"
# xwininfo lists the root's children top first.
on_top() { xwininfo -root -tree | grep -oE '"\.(to-do|contacts)"' | head -1 | tr -d '".'; }
wait_until 5 '[ "$(on_top)" = contacts ]' || fail "contacts not on top before the raise"

# --- the menu: Window (bottom client first), then Games before the programs
# menu_windows: the launch menu's windows on screen, the last opened
# submenu first, as "id x y width height" lines: the viewable
# override-redirect children of the root that hold no window (the window
# manager's frames are override-redirect too, each holding its client).
menu_windows() {
  local id
  for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    dialog_geometry "$id"
    [ "$dlg_viewable,$dlg_override" = yes,yes ] || continue
    xwininfo -id "$id" -children 2>/dev/null | grep -q '^ *0 children' &&
      echo "$id $dlg_x $dlg_y $dlg_w $dlg_h"
  done
}
menu_depth() { menu_windows | wc -l; }
menu_open() { [ "$(menu_depth)" -gt 0 ]; }
# menu_show: taps "Zu" unless the menu is on screen; 1 when it does not
# come.
menu_show() {
  menu_open && return 0
  tap $ZU
  wait_until 10 menu_open
}
# menu_tap ROW/ROWS...: opens the menu and taps, in the menu and then in
# each submenu that opened, row ROW of its ROWS rows (0 the top one); 1
# when a menu did not open or the menu did not close. The rows share the
# window's height evenly (the frame is thin beside them). Each tap lands
# near the window's side closer to the screen's edge, away from the
# launch notice in the middle of the screen.
menu_tap() {
  local level=0 step row rows id x y w h
  menu_show || return 1
  for step; do
    row=${step%/*} rows=${step#*/} level=$((level + 1))
    wait_until 5 "test \"\$(menu_depth)\" = $level" || return 1
    read -r id x y w h <<<"$(menu_windows | head -1)"
    if [ $((2 * x + w)) -lt "$dialog_work_w" ]; then x=$((x + 8)); else x=$((x + w - 9)); fi
    xdotool mousemove $x $((y + (2 * row + 1) * h / (2 * rows))) click 1
  done
  wait_until 5 '! menu_open'
}
menu() { menu_tap "$@" || fail "menu did not open or close at $*"; }
# pick CHECK ROW/ROWS...: menu_tap, then CHECK holds within 5 s.
pick() {
  local check=$1
  shift
  menu_tap "$@" || { echo "note: menu did not open or close at $*"; return 1; }
  wait_until 5 "$check"
}

# --- Escape and a close request leave the bar (and the session) alone
xdotool windowfocus "$bar" key Escape
"$wm_delete" "$bar"
# zusm takes its events in order: the menu that a later tap opens comes
# after it had the Escape and the close request.
menu_show && kill -0 $zpid 2>/dev/null && xwininfo -id "$bar" | grep -q IsViewable &&
  ok "bar survives Escape and close" || fail "bar gone after Escape/close"
# The menu is pulled down 104 wide from 5 pixels above the bar's top left:
# it opens upwards, there is no room below the bar.
read -r _ x y w h <<<"$(menu_windows | tail -1)"
expect "$x $w $((y + h))" "0 104 $((bar_y - 5))" "the menu over the bar's left end"

# Window > .to-do, the lower one; Games, calc and Terminal follow it.
pick 'test "$(on_top)" = to-do' 0/4 0/2
[ "$(on_top)" = to-do ] && ok "menu raised .to-do" || fail "raise: $(on_top) on top"
# Games > cards (before Chess, case-insensitive)
pick "grep -qx 'cards ' /tmp/launch.log" 1/4 0/2 && ok "Games > cards launched" \
  || fail "launch log: $(cat /tmp/launch.log)"
# calc, through the single-instance library
pick "grep -qx 'calc ' /tmp/launch.log" 2/4 && test -s /tmp/calc.pid && ok "calc launched" \
  || fail "calc: $(cat /tmp/launch.log)"
# Terminal is started anew at every pick, by zusm's own double fork; under a
# loaded sanitizer run that can take seconds, so each pick is awaited.
menu 3/4
wait_until 20 "grep -qx 'Terminal ' /tmp/launch.log" || fail "Terminal: $(cat /tmp/launch.log)"
menu 3/4
wait_until 20 "test \"\$(grep -cx 'Terminal ' /tmp/launch.log)\" = 2" && ok "Terminal started twice" \
  || fail "Terminal: $(cat /tmp/launch.log)"
[ ! -e /tmp/Terminal.pid ] || fail "Terminal went through the single-instance library"
grep -q 'soloexec:' /tmp/zusm.err && fail "library messages: $(grep soloexec: /tmp/zusm.err)"
# What the launched programs ran had zusm's own signal mask: none blocked.
[ "$(sort -u /tmp/masks.log)" = "$(printf 'SigBlk:\t0000000000000000')" ] && ok "launched programs' children block nothing" \
  || fail "masks: $(sort /tmp/masks.log | uniq -c)"

# --- the notice under an open menu: the menu opens while the notice
# shows, and another program's window comes over both (raised, or mapped
# by a program that starts).  The notice goes back over that window but
# stays under the menu, so a tap on the menu's first row where it crosses
# the notice picks that row: the Window submenu opens.
# stack_state: "menu" when the launch menu lies over the notice, "notice"
# when the notice lies over it, "none" when either is not on screen.
stack_state() {
  local menu_id notice_id
  menu_id=$(menu_windows | tail -1 | cut -d' ' -f1)
  notice_id=$(notice | head -1)
  [ -n "$menu_id" ] && [ -n "$notice_id" ] || { echo none; return; }
  notice_id=$(printf '0x%x' "$notice_id")
  xwininfo -root -tree | grep -oE "^ *($menu_id|$notice_id) " | sed 's/ //g' | head -1 |
    sed "s/^$menu_id\$/menu/; s/^$notice_id\$/notice/"
}
# notice_under_menu TRIGGER NAME CLIENTS: one try, TRIGGER bringing NAME's
# window up while the menu is open, CLIENTS the rows of the Window submenu
# then; 2 when the notice hid before the checks could see it.
notice_under_menu() {
  local trigger=$1 name=$2 clients=$3 state id x y w h row_y black
  # A notice shown earlier hides it 3 s after that showing.
  wait_until 5 'no_notice && [ $(($(date +%s%N) - last_shown)) -gt 3100000000 ]' || return 2
  tap $TO
  last_shown=$(date +%s%N)
  wait_until 5 have_notice || return 2
  wait_until 5 '[ "$(on_top)" = to-do ]' || { fail "$name: .to-do not raised"; return 1; }
  tap $ZU
  wait_until 10 menu_open || { fail "$name: the menu did not open"; return 1; }
  $trigger || { fail "$name did not come up"; return 1; }
  # The window came over the notice; zusm saw it when the notice is back.
  wait_until 5 "notice_over '$name' || no_notice"
  no_notice && return 2
  # The menu goes back over the notice at once, or never.
  wait_until 3 '[ "$(stack_state)" != notice ]'
  state=$(stack_state)
  [ "$state" = none ] && state="notice until it hid"
  expect "$state" menu "$name came up: the menu over the notice"
  # The menu's first row (of its 4) across the notice's span, 30..129 x
  # 136..153: its pixels are the menu's, not the notice's black.
  read -r id x y w h <<<"$(menu_windows | tail -1)"
  row_y=$((y + h / 8))
  [ "$row_y" -ge 136 ] && [ "$row_y" -le 153 ] || fail "the first row (y $row_y) misses the notice"
  black=$(import -window root -crop 60x3+40+$((row_y - 1)) +repage -depth 8 txt:- 2>/dev/null |
    grep -c '#000000')
  [ "$black" -lt 90 ] && ok "$name came up: the menu's first row shows over the notice" ||
    fail "$name came up: $black of 180 pixels of the first row are black"
  xdotool mousemove 80 $row_y click 1
  wait_until 5 'test "$(menu_depth)" = 2' && ok "$name came up: a tap across the notice opens Window" ||
    fail "$name came up: the first row's tap gave $(menu_depth) menus"
  have_notice || echo "note: the notice hid before the tap's result"
  # Window > its first client closes the menu.
  read -r id x y w h <<<"$(menu_windows | head -1)"
  xdotool mousemove $((x + w - 9)) $((y + h / (2 * clients))) click 1
  wait_until 5 '! menu_open' || fail "$name came up: the menu did not close"
  last_shown=$(date +%s%N)
}
# The two ways another window comes up, each over the others: .contacts is
# raised, or a program starts and maps its window.
raise_contacts() {
  xdotool windowraise "$(xdotool search --name '^\.contacts$' | head -1)"
  wait_until 5 '[ "$(on_top)" = contacts ]'
}
cp "$probe" /tmp/bin/late_probe
late= last_shown=$(date +%s%N)
start_late() {
  [ -n "$late" ] && kill "$late" 2>/dev/null && wait_until 5 'test "$(windows_named late_probe)" = 0'
  SOLO_PROBE_DEAF=late_probe SOLO_PROBE_LOG=/tmp/late.log /tmp/bin/late_probe &
  late=$!
  wait_until 10 'test "$(windows_named late_probe)" = 1'
}
for case in 'raise_contacts \.contacts 2' 'start_late late_probe 3'; do
  read -r trigger name clients <<<"$case"
  for try in 1 2 3; do
    notice_under_menu "$trigger" "$name" "$clients"
    rc=$?
    # A try cut short leaves the menu open: a tap outside it closes it.
    menu_open && { xdotool mousemove 150 5 click 1; wait_until 5 '! menu_open'; }
    [ $rc = 2 ] || break
    echo "note: the notice hid before the checks, try $try"
    [ "$try" = 3 ] && fail "$name came up: the notice never showed long enough"
  done
done
kill "$late"
wait_until 5 'test "$(windows_named late_probe)" = 0' || fail "late_probe's window stays"

# --- a program that takes SIGUSR1 with a handler of its own: the second
# tap reaches it as well
own_calls() { grep -c "^$1 " /tmp/probe.log; }
tap $PL
wait_until 5 'test -s /tmp/own_probe.pid' || fail "no /tmp/own_probe.pid"
own=$(cat /tmp/own_probe.pid)
wait_until 5 'test "$(own_calls $own)" = 1' || fail "own_probe did not start: $(cat /tmp/probe.log)"
tap $PL
wait_until 5 'test "$(own_calls $own)" = 2' && kill -0 "$own" \
  && [ "$(grep "^$own " /tmp/probe.log | tail -n 1)" = "$own argc=1 /tmp/home/.wmx/.schedule" ] \
  && ok "second Pl tap handed over to a program with its own handler" \
  || fail "own_probe after the second tap: $(cat /tmp/probe.log)"
[ "$(windows_named '\.schedule')" = 1 ] || fail "$(windows_named '\.schedule') .schedule windows"

# --- a program that takes no command lines: a second Me tap leaves it
# running, with its window, and starts no other
tap $ME
wait_until 5 'test -s /tmp/deaf_probe.pid' || fail "no /tmp/deaf_probe.pid"
deaf=$(cat /tmp/deaf_probe.pid)
wait_until 5 'test "$(own_calls $deaf)" = 1' || fail "deaf_probe did not start: $(cat /tmp/probe.log)"
tap $ME
refusal="soloexec: rearg_process: /tmp/home/.wmx/.notes runs (pid $deaf) and takes no command lines"
wait_until 10 "grep -qxF '$refusal' /tmp/zusm.err" && ok "the second Me tap is refused with a message" ||
  fail "no refusal: $(grep soloexec: /tmp/zusm.err)"
[ "$(basename "$(readlink /proc/$deaf/exe)")" = deaf_probe ] && ok "deaf_probe runs on" ||
  fail "the second Me tap ended deaf_probe"
expect "$(cat /tmp/deaf_probe.pid)" "$deaf" "deaf_probe's pid file after the refused tap"
check "no arg file for deaf_probe" test ! -e /tmp/deaf_probe.arg
expect "$(windows_named '\.notes')" 1 ".notes windows after the refused tap"
expect "$(own_calls $deaf)" 1 "deaf_probe's calls"

# The close request does reach clients: the probe's window closes and it ends.
"$wm_delete" "$(xdotool search --name '^\.contacts$' | head -1)"
opid=$(cat /tmp/other_probe.pid)
wait_until 3 '! kill -0 $opid' && ok "close request ends a probe" || fail "probe ignored the close request"
kill -0 $zpid 2>/dev/null || fail "zusm ended"

if [ -n "${ZUSM_E2E_DEBUG:-}" ]; then
  . "$ZUSM_E2E_DEBUG"
fi

finish
