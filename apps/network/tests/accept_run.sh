#!/bin/bash
# The checks of network's end-to-end run; accept.sh starts it inside its
# namespaces, on their own Xvfb.
# Usage: accept_run.sh NETWORK SOLOEXEC PROBE PARTNER
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../tests/private-ns.sh" || exit 1
source "$here/../../../tests/checks.sh" || exit 1
source "$here/../../../tests/support/dialog.sh" || exit 1
# Only where accept.sh has put it: another mount namespace than the one it
# was started in, the stand-in bound over pppd, and this run's own Xvfb.
[ -n "${PRIVATE_NS_OUTER_MNT:-}" ] && [ "$(readlink /proc/self/ns/mnt)" != "$PRIVATE_NS_OUTER_MNT" ] &&
  mountpoint -q /usr/sbin/pppd || private_ns_refuse "start it through accept.sh"
private_ns_require_own_xvfb
network=$1 solo=$2 probe=$3 partner=$4
temp_home
export SOLOEXEC_PROBE_LOG=/tmp/probe.log SOLOEXEC_PROBE_TIMEOUT=300
mkdir "$HOME/.network"
printf '%s\n' device_type=SERIAL_MODEM username=ann 'password=se cret' phone=5551234 \
  init_string=ATZ speed=115200 flow_control=CRTSCTS dnstype=DYNAMIC vl_default=1 \
  >"$HOME/.network/dial"
printf '%s\n' device_type=SERIAL_DIRECT vl_default=0 >"$HOME/.network/cable"
printf '%s\n' id=258 desktop_uid=1000 desktop_gid=100 desktop_home=/home/ann zu_module=palm \
  >"$HOME/.vlb_info"
printf '%s\n' 'x:Address Book:0:1' 'a:b:c' 'x:Contacts:2:0' 'y:Memo:0:0' >"$HOME/.vlb_modules"
# Whatever this driver started ends with it.
at_exit 'kill $(cat /tmp/network.pid /tmp/todolist.pid /tmp/quillo.pid 2>/dev/null) 2>/dev/null'
[ -n "${NETWORK_SHOTS:-}" ] && at_exit "cp /tmp/net.out /tmp/standin/pppd.log /tmp/wire.log \"$(dirname "$NETWORK_SHOTS")\"/ 2>/dev/null"
shot() { [ -n "${NETWORK_SHOTS:-}" ] && import -window root "$NETWORK_SHOTS-$1.png"; true; }
cp "$probe" /tmp/bin/todolist
cp "$probe" /tmp/bin/quillo
"$solo" /tmp/bin/todolist && "$solo" /tmp/bin/quillo || fatal "probes"
wait_until 5 '[ "$(grep -c "^call" /tmp/probe.log)" = 2 ]' || fatal "probes did not start"
# A program that takes no command lines: it never catches SIGUSR1.
cp "$(command -v sleep)" /tmp/bin/nap
"$solo" /tmp/bin/nap 600 || fatal "nap"
nap=$(cat /tmp/nap.pid)
at_exit "kill $nap 2>/dev/null"

# dispatched: network's loop has taken every hand-over sent to it: the
# library's handler has read the arg file (its mark, the owner's execute
# bit, is gone) and the loop has emptied the library's wake-up pipe.
dispatched() {
  [ -e /tmp/network.arg ] && [ ! -x /tmp/network.arg ] || return 1
  /usr/bin/python3 - "$(cat /tmp/network.pid)" <<'PY'
import fcntl, os, struct, sys, termios
pid = sys.argv[1]
for fd in os.listdir(f"/proc/{pid}/fd"):
    path = f"/proc/{pid}/fd/{fd}"
    try:
        if not os.readlink(path).startswith("pipe:"):
            continue
        r = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    except OSError:
        continue
    waiting = struct.unpack("i", fcntl.ioctl(r, termios.FIONREAD, b"\0" * 4))[0]
    os.close(r)
    if waiting:
        sys.exit(1)
PY
}

partner_run() { # SCENARIO [REFRESH]
  : >/tmp/wire.log
  /usr/bin/python3 "$partner" 10.0.0.2 /tmp/wire.log "$@" &
  at_exit "kill $! 2>/dev/null"
  wait_until 5 'grep -q listening /tmp/wire.log' || fail "partner listening"
}
out() { grep -c -x -F "$1" /tmp/net.out; }
seen() { grep -q -x -F "$1" /tmp/net.out; }
wire() { grep '^dev\|^record' /tmp/wire.log | tr '\n' ';'; }
# next_dial MODE: the stand-in's mode for the next Sync, with fresh logs.
# It first waits until the last run has really ended: the button reads Sync
# again and the last pppd has left the device, so a loaded machine cannot
# let the next tap meet a session that is still going down.
next_dial() {
  wait_until 10 'b=$(sed -n "s/^button: //p" /tmp/net.out | tail -1); [ -z "$b" ] || [ "$b" = Sync ]' ||
    fail "back on Sync before the next dial"
  wait_until 10 '[ ! -e /run/lock/LCK..ttyS0 ]' || fail "device free before the next dial"
  echo "$1" >/tmp/standin/mode
  : >/tmp/standin/pppd.log
  : >/tmp/net.out
}
win=
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
nwin() { xdotool search --onlyvisible --pid "$(cat /tmp/network.pid)" 2>/dev/null | wc -l; }
# popup WINDOW X Y KEYS...: taps there, waits for the menu to open, keys.
popup() {
  local w=$1 x=$2 y=$3 before
  shift 3
  before=$(nwin)
  xdotool mousemove --window "$w" "$x" "$y" click 1
  wait_until 5 '[ "$(nwin)" -gt "$before" ]' || fail "menu at $x,$y opens"
  sleep 0.2
  xdotool key "$@"
}

# --- A whole sync: progress, a question, status, the end and its refresh.
# A first start with --hide (any case) runs without a window.
"$solo" "$network" --HIDE >>/tmp/net.out 2>&1
wait_until 5 '[ -s /tmp/network.pid ] && kill -0 "$(cat /tmp/network.pid)"' || fatal "network runs"
first=$(cat /tmp/network.pid)
# A second --HIDE behind the first start: once the loop has taken it, the
# first start's callback is long done and its window requests are out.
"$solo" --rerun "$network" --HIDE >>/tmp/net.out 2>&1
wait_until 10 dispatched || fail "network did not take the hand-over"
check "--HIDE shows no window" [ -z "$(xdotool search --onlyvisible --name '^Pelquin DuVire$')" ]
partner_run full "/tmp/bin/todolist::/tmp/bin/absent:/tmp/bin/nap:/tmp/bin/quillo"
"$solo" "$network" --sync >>/tmp/net.out 2>&1
wait_until 10 'win=$(xdotool search --onlyvisible --name "^Pelquin DuVire$" | head -1); [ -n "$win" ]' ||
  fatal "sync window"
expect "$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')" 160x220 "window size"
wait_until 10 'grep -q "^copied" /tmp/standin/pppd.log' || fail "pppd started"
check "pppd called the peer network" grep -q -x "start call network mode=link" /tmp/standin/pppd.log
for f in "600 /etc/ppp/chatscripts/network" "600 /etc/ppp/pap-secrets" \
  "600 /etc/ppp/chap-secrets" "644 /etc/ppp/peers/network" "644 /etc/ppp/resolv/network"; do
  check "pppd was given $f" grep -q -x -F "file $f" /tmp/standin/pppd.log
done
expect "$(cat /tmp/standin/seen/pap-secrets)" "$(printf '"ann" network "se cret"\nnetwork "ann" "se cret"')" \
  "PAP secrets"
check "status Starting PPP" seen "status: Starting PPP"
wait_until 10 'seen "status: Linked 10.0.0.2"' || fail "linked"
check "every file gone once linked" [ -z "$(find /etc/ppp -type f)" ]
wait_until 10 'grep -q "Replace the old entry" /tmp/wire.log' || fail "question sent"
dlg=
wait_until 10 'dlg=$(xdotool search --onlyvisible --pid "$(cat /tmp/network.pid)" | grep -v -x "$win" | head -1); [ -n "$dlg" ]' ||
  fail "question dialog"
if [ -n "$dlg" ]; then
  sleep 0.2
  dialog_geometry "$dlg"
  dialog_inside && ok "question inside the work area" ||
    fail "question at $dlg_x,$dlg_y ${dlg_w}x$dlg_h"
  dialog_click "$dlg" 1 # "Yes"
fi
wait_until 10 'grep -q "^closed" /tmp/wire.log' || fail "partner saw the end"
expect "$(wire)" "dev 8800;record 258 1000 100 /home/ann::palm;dev 8200;dev 0080;" "wire transcript"
wait_until 5 'grep -q "^TERM" /tmp/standin/pppd.log' || fail "pppd got TERM at the end"
check "completed" seen "message: Operation completed."
expect "$(sed -n 's/^progress: //p' /tmp/net.out | tr '\n' ' ')" "0.1 0.3 0.7 0.0 " "progress"
expect "$(sed -n 's/^message: //p' /tmp/net.out | tr '\n' ';')" \
  "Synchronizing started;Connecting socket, please wait!;Starting;Contacts;Memo;Operation completed.;" \
  "messages"
wait_until 10 'seen "status: Disconnected"' || fail "disconnected"
wait_until 10 'grep -q -F "quillo] [--refresh]" /tmp/probe.log' || fail "refresh handed over"
expect "$(grep -F -- "[--refresh]" /tmp/probe.log | awk '{print $(NF-1), $NF}' | tr -d "[]" | tr "\n" ";")" \
  "/tmp/bin/todolist --refresh;/tmp/bin/quillo --refresh;" "refresh order"
check "a program that was not running is not started" [ ! -e /tmp/absent.pid ]
# nap's turn came before quillo's: it was refused, not ended.
check "the refresh to nap is refused" grep -qxF \
  "soloexec: rearg_process: /tmp/bin/nap runs (pid $nap) and takes no command lines" /tmp/net.out
expect "$(basename "$(readlink /proc/$nap/exe)")" nap "nap runs on after the refresh"
check "no arg file for nap" [ ! -e /tmp/nap.arg ]
check "button back on Sync" [ "$(sed -n 's/^button: //p' /tmp/net.out | tail -1)" = Sync ]

# --- Cancel while dialling: pppd gets INT, the files go.
next_dial never
shot after-sync
click 48 212
wait_until 10 'seen "status: Starting PPP"' || fail "dialling again"
shot dialling
check "files written for the dial" [ -e /etc/ppp/peers/network ]
wait_until 10 'grep -q "^ready" /tmp/standin/pppd.log' || fail "stand-in ready"
click 48 212
wait_until 5 'grep -q "^INT" /tmp/standin/pppd.log' || fail "Cancel sends INT"
check "cancel message" seen "message: As your commanded."
wait_until 5 'seen "status: PPP Link Failed"' || fail "link failed after cancel"
check "files gone after Cancel" [ -z "$(find /etc/ppp -type f)" ]

# --- Cancel during a run: the hang-up request, the partner ends aborted.
next_dial link
partner_run hangup ""
click 48 212
wait_until 10 'grep -q "^partner 0101 Working" /tmp/wire.log' || fail "run in progress"
wait_until 5 'seen "button: Cancel"' || fail "button reads Cancel"
click 48 212
wait_until 5 'grep -q "^dev 8400" /tmp/wire.log' || fail "hang-up request"
wait_until 5 'seen "message: Operation aborted!"' || fail "aborted"
wait_until 5 'grep -q "^TERM" /tmp/standin/pppd.log' || fail "TERM after the hang-up"
check "hang-up message" seen "message: Asking server let me hangup.\\nPlease wait."

# --- An open session without a run: Sync sends the action at once, and
# the pppd that holds the device is used, nothing written or started.
next_dial link
partner_run idle ""
click 48 212
wait_until 10 'seen "message: Idle now"' || fail "run ended, session open"
check "button back on Sync while the session stays" [ "$(sed -n 's/^button: //p' /tmp/net.out | tail -1)" = Sync ]
: >/tmp/standin/pppd.log
click 48 212
wait_until 5 '[ "$(grep -c "^dev 8200" /tmp/wire.log)" = 2 ]' || fail "second action at once"
wait_until 5 'seen "message: Operation completed."' || fail "second run completed"
check "the running pppd was used" [ "$(grep -c "^start" /tmp/standin/pppd.log)" = 0 ]
check "no file written for it" [ -z "$(find /etc/ppp -type f)" ]
wait_until 5 'grep -q "^TERM" /tmp/standin/pppd.log' || fail "TERM at the end"

# --- The device held by another program.
wait_until 10 'seen "status: Disconnected"' || fail "down before the lock test"
wait_until 5 '[ ! -e /run/lock/LCK..ttyS0 ]' || fail "the stand-in released its lock"
sleep 600 &
holder=$!
at_exit "kill $holder 2>/dev/null"
printf '%10d\n' $holder >/run/lock/LCK..ttyS0
: >/tmp/net.out
: >/tmp/standin/pppd.log
click 48 212
wait_until 5 'seen "status: Device locked"' || fail "device locked"
check "no pppd started" [ ! -s /tmp/standin/pppd.log ]
check "no file written" [ -z "$(find /etc/ppp -type f)" ]
kill $holder
rm -f /run/lock/LCK..ttyS0

# --- pppd that ends before a link.
next_dial fail
click 48 212
wait_until 10 'seen "status: PPP Link Failed"' || fail "PPP Link Failed"
check "button back on Sync after the failure" [ "$(sed -n 's/^button: //p' /tmp/net.out | tail -1)" = Sync ]
check "files gone after the failure" [ -z "$(find /etc/ppp -type f)" ]

# --- A link that drops while the partner is working.
next_dial drop
partner_run hangup ""
click 48 212
wait_until 10 'grep -q "^partner 0101 Working" /tmp/wire.log' || fail "run before the drop"
wait_until 10 'seen "status: Disconnected"' || fail "Disconnected after the drop"
wait_until 5 'grep -q "^error\|^closed" /tmp/wire.log' || fail "partner socket closed by the drop"
check "button back on Sync after the drop" [ "$(sed -n 's/^button: //p' /tmp/net.out | tail -1)" = Sync ]

# --- Module settings: Custom, then "No action" on Contacts.
popup "$win" 100 130 Down Down Down Down Return
mod=
wait_until 5 'mod=$(xdotool search --onlyvisible --name "^Module setting$" | head -1); [ -n "$mod" ]' ||
  fail "module dialog"
check "Custom saved" grep -q -x action_saved=3 "$HOME/.vlb_info"
if [ -n "$mod" ]; then
  popup "$mod" 40 26 Down Down Down Down Return
  wait_until 5 'grep -q "^x:Contacts:3:0$" "$HOME/.vlb_modules"' || fail "action changed"
  expect "$(cat "$HOME/.vlb_modules")" "$(printf '%s\n' 'x:Address Book:0:1' 'a:b:c' 'x:Contacts:3:0' 'y:Memo:0:0')" \
    "only that line changed"
  # Its Done deletes the dialog.
  xdotool mousemove --window "$mod" 16 212 click 1
  wait_until 5 '[ -z "$(xdotool search --onlyvisible --name "^Module setting$")" ]' ||
    fail "module dialog closed"
fi

# The log view shows the partner's log; its Done deletes it.
printf '%s\n' 'sync started' '@not a format' >"$HOME/.vlb_log"
click 80 212
logw=
wait_until 5 'logw=$(xdotool search --onlyvisible --name "^Log View$" | head -1); [ -n "$logw" ]' ||
  fail "log view"
if [ -n "$logw" ]; then
  xdotool mousemove --window "$logw" 16 212 click 1
  wait_until 5 '[ -z "$(xdotool search --onlyvisible --name "^Log View$")" ]' || fail "log view closed"
fi

# Done hides; --hide leaves a shown window shown; a plain start shows it.
visible() { [ -n "$(xdotool search --onlyvisible --name '^Pelquin DuVire$')" ]; }
xdotool mousemove --window "$win" 16 212 click 1
wait_until 5 '! visible' || fail "Done hides the window"
"$solo" "$network"
wait_until 5 visible || fail "a later start shows it again"
"$solo" "$network" --hide
wait_until 10 dispatched || fail "network did not take the --hide"
check "--hide leaves it shown" visible
expect "$(cat /tmp/network.pid)" "$first" "still the first instance"
check "it still runs" kill -0 "$first"

"$solo" --rerun /tmp/bin/todolist --quit
"$solo" --rerun /tmp/bin/quillo --quit
kill "$(cat /tmp/network.pid)" 2>/dev/null
finish
