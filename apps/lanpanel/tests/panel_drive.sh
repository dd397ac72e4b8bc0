# Drives the panel window with xdotool; sourced by ns_test.sh (panel-x) inside
# the private namespace, on a private Xvfb display. $1: the lanpanel binary.
bin=$1
# The panel's output, for the failure report.
at_exit '[ $checks_failed = 0 ] || { echo "-- panel output:"; cat "$work"/panel*.log 2>/dev/null; }'

# wait_for DESCRIPTION COMMAND...: up to 10 s; the steps after a window
# that never came make no sense, so a failure ends the driver.
wait_for() {
  local what=$1
  shift
  if wait_until 10 "$@"; then ok "$what"; else fatal "$what"; fi
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
typein() { click "$1" "$2"; xdotool type --delay 10 "$3"; }
tabs=(IPConf DNS Ping Status NTime)
tab_x() {      # the middle of a tab's label, in the window
  case $1 in
  IPConf) echo 18 ;; DNS) echo 49 ;; Ping) echo 74 ;; Status) echo 108 ;; NTime) echo 148 ;;
  esac
}
tab() { click "$(tab_x "$1")" 10; }
# screen_shot: the screen as the server shows it, into $work/screen.png,
# and the window's place on it in win_x, win_y.
screen_shot() {
  win_x=$(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left X: *//p')
  win_y=$(xwininfo -id "$wid" | sed -n 's/^ *Absolute upper-left Y: *//p')
  import -window root "$work/screen.png"
}
# pixels X Y W H: "navy light dark", how many pixels the window's
# rectangle has in the last screen_shot of the navy selection colour, of a
# light (all of red, green and blue at least 128) and of a dark colour (at
# most 80).
pixels() {
  convert "$work/screen.png" -crop "${3}x${4}+$((win_x + $1))+$((win_y + $2))" +repage \
    -format %c histogram:info:- | tr '(,):' '    ' | awk '
      { n = $1; r = $2; g = $3; b = $4
        if (r == 0 && g == 0 && b == 128) navy += n
        else if (r >= 128 && g >= 128 && b >= 128) light += n
        else if (r <= 80 && g <= 80 && b <= 80) dark += n }
      END { print navy + 0, light + 0, dark + 0 }'
}
# tab_pixels NAME: pixels of the middle of the tab's label.
tab_pixels() { pixels $(($(tab_x "$1") - 6)) 6 12 8; }
# The selected tab's label reads light on the navy selection; the others'
# dark on their gray, without the selection.
selected_reads() {
  local t navy light dark
  screen_shot || return 1
  read -r navy light dark <<<"$(tab_pixels "$1")"
  [ "$navy" -ge 10 ] && [ "$light" -ge 3 ] || return 1
  for t in "${tabs[@]}"; do
    [ "$t" = "$1" ] && continue
    read -r navy light dark <<<"$(tab_pixels "$t")"
    [ "$navy" = 0 ] && [ "$dark" -ge 3 ] || return 1
  done
}

shot() { [ -n "${LANPANEL_SHOTS:-}" ] && import -window "$wid" "$LANPANEL_SHOTS-$1.png"; true; }
ini_is() {     # the nine values, "" for empty
  local want v vals=()
  for v in "$@"; do vals+=("${v:---------}"); done
  want=$(printf '%40.40s%40.40s%40.40s%40.40s%40.40s%40.40s%80.80s%80.80s%80.80s' "${vals[@]}")
  [ "$(cat /etc/lanpanel.ini 2>/dev/null)" = "$want" ] && [ "$(stat -c %s /etc/lanpanel.ini)" = 480 ]
}
has_addr() { ip -o -4 addr show dev eth0 | grep -q "inet 198.51.100.1/24 "; }
is_up() { ip -o link show eth0 | grep -q '[<,]UP[,>]'; }
not_up() { ! is_up; }
no_ini() { [ ! -e /etc/lanpanel.ini ]; }

rm -f /etc/lanpanel.ini /etc/rc.d/rc.ethnet
printf '#!/bin/sh\n' >/etc/rc.d/rc.sysinit
# a stylus that last touched low on the screen, where the toolkit would
# centre a new window
xdotool mousemove 80 200
"${nocl[@]}" "$bin" >"$work/panel.log" 2>&1 &
pid=$!
wid=
wait_for "panel window" eval 'wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1); [ -n "$wid" ]'
expect "$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')" 171x202 "window size"
# untitled, it is named by its class, as the session's window list reads it
expect "$(xprop -id "$wid" WM_NAME WM_CLASS)" \
  "$(printf 'WM_NAME(STRING) = "lanpanel"\nWM_CLASS(STRING) = "lanpanel", "Lanpanel"')" "window name"
# the left edge on the screen, as the server has it
wait_until 5 '[ "$(xwininfo -id "$wid" | sed -n "s/^ *Absolute upper-left X: *//p")" = 0 ]' &&
  ok "window at x 0" || fail "window at x 0: $(xwininfo -id "$wid" | grep Absolute | tr -s ' \n' ' ')"
# and its bottom above the launcher bar (a work area 213 pixels high)
wait_until 5 'y=$(xwininfo -id "$wid" | sed -n "s/^ *Absolute upper-left Y: *//p"); [ -n "$y" ] && [ $((y + 202)) -le 213 ]' &&
  ok "window above the launcher bar" || fail "window above the launcher bar: $(xwininfo -id "$wid" | grep Absolute | tr -s ' \n' ' ')"
expect "$(cat /etc/rc.d/rc.sysinit)" "$(printf '#!/bin/sh\n\nexec /etc/rc.d/rc.ethnet')" "boot hook"
check "start message" grep -q '^Init !!!!!! ok $' "$work/panel.log"
shot start
# every tab picked by the stylus, the first again at the end
for t in "${tabs[@]}" IPConf; do
  tab "$t"
  wait_until 5 selected_reads "$t" && ok "$t's label reads on its selection" ||
    fail "$t's label reads on its selection: navy, light, dark pixels $(tab_pixels "$t")"
done

# "Update" reads the counters but saves nothing.
tab Status
click 84 163
# text in the "HWaddr:" output, empty until then
wait_until 10 'screen_shot && read -r _ _ dark <<<"$(pixels 43 30 100 14)" && [ "$dark" -ge 10 ]' &&
  ok "Update shows the hardware address" || fail "Update shows the hardware address"
check "Update saves no settings" no_ini

# A blank ends what the record takes; "Ping" saves.
tab Ping
typein 80 34 "198.51.100.2 x"
click 150 34
wait_for "Ping saves the settings" ini_is "" "" "" "" "" "" 198.51.100.2 "" ""

# Up: the address and its mask on eth0; a gateway typed and cleared again
# leaves no route line.
tab IPConf
typein 110 82 "198.51.100.1;x"
typein 110 109 "255.255.255.0"
gw=198.51.100.2
typein 110 135 "$gw"
xdotool key End
xdotool key --repeat ${#gw} --delay 10 BackSpace
click 50 162
wait_for "eth0 address after Up" has_addr
wait_for "settings after Up" ini_is 198.51.100.1 255.255.255.0 "" "" "" "" 198.51.100.2 "" ""
expect "$(cat /etc/rc.d/rc.ethnet)" "$(printf '#!/bin/sh\n/sbin/ifconfig eth0 198.51.100.1 netmask 255.255.255.0 up')" \
  "rc.ethnet after Up"
expect "$(stat -c %a /etc/rc.d/rc.ethnet)" 755 "rc.ethnet mode"
check "netmask" eval "ip -o -4 addr show dev eth0 | grep -q 'brd 198.51.100.255'"
check "peer reachable after Up" ping -c 1 -W 2 198.51.100.2
sleep 1.2
shot ipconf

# DNS: a 40th character is not taken.
tab DNS
typein 110 70 "$(printf 'a%.0s' $(seq 40))"
typein 110 100 "198.51.100.53"
click 83 161
a39=$(printf 'a%.0s' $(seq 39))
wait_for "resolv.conf after Apply" \
  eval '[ "$(cat /etc/resolv.conf)" = "$(printf "nameserver %s\nnameserver 198.51.100.53" "$a39")" ]'
check "settings after Apply" ini_is 198.51.100.1 255.255.255.0 "" "$a39" 198.51.100.53 "" 198.51.100.2 "" ""

# Time from the peer; setting it is refused here (no CAP_SYS_TIME).
tab NTime
typein 105 128 "198.51.100.2"
before=$(date +%s)
click 46 160
wait_for "settings after Get Time" ini_is 198.51.100.1 255.255.255.0 "" "$a39" 198.51.100.53 "" 198.51.100.2 "" 198.51.100.2
click 127 160
wait_for "rdate -s ran" grep -q 'rdate: .*not permitted' "$work/panel.log"
check "the clock stays" [ $(( $(date +%s) - before )) -lt 30 ]
sleep 0.3
shot ntime

tab Status
click 84 163
sleep 0.5
shot status

for _ in 1 2 3 4 5 6 7 8; do click 115 195; done

# Down.
tab IPConf
click 123 162
wait_for "eth0 down" not_up
expect "$(cat /etc/rc.d/rc.ethnet)" "$(printf '#!/bin/sh\n/sbin/ifconfig eth0 down')" "rc.ethnet after Down"
sleep 1.2

click 30 190
wait_for "Exit ends the panel" eval '! kill -0 $pid 2>/dev/null'
wait $pid
expect "$?" 0 "exit status after Exit"
cat "$work/panel.log"

# A second start reads the settings back, appends no second boot hook, and
# the window's close (Escape) ends it with status 0.
"${nocl[@]}" "$bin" >"$work/panel2.log" 2>&1 &
pid=$!
wid=
wait_for "panel window again" eval 'wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1); [ -n "$wid" ]'
expect "$(cat /etc/rc.d/rc.sysinit)" "$(printf '#!/bin/sh\n\nexec /etc/rc.d/rc.ethnet')" \
  "no boot hook appended with settings present"
check "address read back" grep -q '^ip= 198.51.100.1b$' "$work/panel2.log"
check "netmask read back" grep -q '^mask= 255.255.255.0b$' "$work/panel2.log"
xdotool mousemove --window "$wid" 80 60 key Escape
wait_for "close ends the panel" eval '! kill -0 $pid 2>/dev/null'
wait $pid
expect "$?" 0 "exit status after close"
