#!/bin/bash
# The mail client as a user drives it, under its own Xvfb with xdotool,
# against real peers on a loopback of its own: dovecot (POP3 and IMAP over
# STARTTLS, fetched by the real fetchmail) and aiosmtpd. Settings dialog and
# password windows, Retrieve, reader and Delete, the folder menu, composer
# and Send, a refused recipient.
# Usage: windows_e2e.sh QUILLO
# The display is an Xvfb of the namespace's own, with its sockets and lock
# files in the private /tmp: an Xvfb outside could share its display number
# with another test's, whose lock files live in a private /tmp of their own.
# /run is private too: fetchmail run as root takes its single-instance lock
# there, and refuses to fetch ("another foreground fetchmail is running")
# while any other fetchmail on the machine holds it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$here/../../..
source "$top/tests/private-ns.sh" || exit 1
if [ "${1:-}" != --drive ]; then
  private_ns_enter -m -n -- "$@"
  shift
  private_ns_tmp "$@"
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || exit 1
  private_ns_overlay /run
  private_ns_loopback
  exec bash "$top/tests/xvfb-run.sh" bash "$0" --drive "$@"
fi
shift
# Driving: still inside the namespaces made above, on their own Xvfb.
[ -n "${PRIVATE_NS_OUTER_MNT:-}" ] && [ "$(readlink /proc/self/ns/mnt)" != "$PRIVATE_NS_OUTER_MNT" ] &&
  [ "$(ip -o link show | awk -F': ' '{print $2}')" = lo ] || private_ns_refuse "not in the test's namespaces"
private_ns_require_own_xvfb
quillo=$1
source "$here/../../../tests/checks.sh" || exit 1
source "$here/peers.sh" || exit 1
source "$here/../../../tests/support/dialog.sh" || exit 1
work_dir
temp_home
at_exit peers_stop
export TZ=UTC LOGNAME=ann SSL_CERT_FILE=$work/tls/ca.crt
password='p"aw\1x y'

peers_ca || fatal "throwaway CA"
peers_dovecot ann "$password" || fatal "dovecot: $(cat "$work/dovecot/dovecot.log")"
peers_seed ann "$here/fixtures/seed-1.eml" "$here/fixtures/seed-2.eml"
peers_smtpd "$work/delivered" quillo_smtpd.Refusing || fatal "aiosmtpd: $(cat "$work/smtpd.log")"
mkdir "$HOME/quillo"

box=$HOME/quillo
messages() { if [ -f "$1" ]; then grep -c '^From ' "$1"; else echo 0; fi; }
maildir_count() { find "$work/mail/ann/new" "$work/mail/ann/cur" -type f | wc -l; }
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# click X Y: a tap at screen coordinates (every window sits at 0,0).
click() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.15
}
typein() { # typein X Y TEXT: taps an input and types into it
  click "$1" "$2"
  xdotool type --delay 5 -- "$3"
}
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# menu_pick X Y X2 Y2: opens the menu at X Y, picks the item at X2 Y2 once
# the menu's window is up.
menu_pick() {
  local before
  before=$(visible)
  xdotool mousemove "$1" "$2" click 1
  wait_until 5 '[ "$(visible)" -gt "$before" ]' || fail "menu at $1,$2 opens"
  click "$3" "$4"
}
# dismiss: clicks the Close button of each dialog in turn (each must lie
# inside the work area), until only the main window is left.
dismiss() {
  local i d
  for i in 1 2 3; do
    d=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$(window quillo)" | head -1)
    [ -n "$d" ] || break
    dialog_geometry "$d"
    dialog_inside && ok "dialog inside the work area" ||
      fail "dialog at $dlg_x,$dlg_y ${dlg_w}x$dlg_h"
    dialog_click "$d" 0
    wait_until 3 '[ "$(visible)" = 1 ]' && return 0
  done
  fail "dialog dismissed"
}
shot() { [ -n "${QUILLO_SHOTS:-}" ] && import -window root "$QUILLO_SHOTS-$1.png"; true; }

"$quillo" >"$work/quillo.out" 2>"$work/quillo.err" &
pid=$!
at_exit "kill $pid 2>/dev/null"
at_exit '[ $checks_failed = 0 ] || { echo "--- quillo stderr"; cat "$work/quillo.err"; echo "--- stdout"; tail -c 3000 "$work/quillo.out"; echo "--- smtpd"; tail -20 "$work/smtpd.log"; }'
wait_until 10 '[ -n "$(window quillo)" ]' || fatal "main window"
expect "$(xdotool getwindowgeometry "$(window quillo)" | sed -n 's/.*Geometry: //p')" 161x240 \
  "main window size"
wait_until 5 '[ -f "$HOME/.quillo" ]' || fail "defaults written at the first start"
expect "$(stat -c %a "$HOME/.quillo")" 600 "settings file private"
grep -q "Error opening $box/Inbox.index" "$work/quillo.err" || fail "missing index reported"

# -- Settings: every field, POP3, "delete msgs", the password window.
menu_pick 10 7 40 23
wait_until 5 '[ -n "$(window setup)" ]' || fatal "settings dialog"
expect "$(xdotool getwindowgeometry "$(window setup)" | sed -n 's/.*Geometry: //p')" 155x179 \
  "settings dialog size"
typein 98 27 "Ann Lee"
typein 98 44 "ann@example.org"
click 58 60
click 58 75
typein 98 92 localhost
typein 98 109 ann
typein 98 126 localhost
click 98 143
wait_until 5 '[ -n "$(window Password)" ]' || fatal "settings password window"
typein 80 48 "$password"
click 30 77
click 30 166
wait_until 5 '[ -z "$(window setup)" ]' || fail "settings dialog closes on OK"
expect "$(cat "$HOME/.quillo")" "$(printf 'uname Ann Lee\nemail ann@example.org\nservertype pop3\nservername localhost\nusername ann\npassword %s\nsmtpserver localhost\nmail_user ann@example.org\nkeep_stat ' "$password")" \
  "settings saved"
shot settings

# -- Retrieve over POP3, the messages deleted on the server.
click 60 229
wait_until 5 '[ -n "$(window Password)" ]' || fail "receiving window"
wait_until 40 '[ "$(messages "$box/Inbox")" = 2 ]' || fail "two messages in the Inbox"
wait_until 10 '[ ! -e "$HOME/.fetchmailrc" ]' || fail "fetchmailrc removed"
check "no BSMTP file left" test ! -e "$HOME/.tmpmail"
expect "$(maildir_count)" 0 "POP3 without keep deletes on the server"
# The seeded messages as they were, each after a separator line and
# fetchmail's Received header, "From " in the body escaped, dot-stuffing
# undone.
seeded() {
  local f
  for f; do
    sed 's/^From />From /' "$f"
    echo
  done
}
without_envelope() { awk '/^From / {next} /^Received:/ {r=1; next} r && /^\t/ {next} {r=0; print}' "$1"; }
expect "$(without_envelope "$box/Inbox")" "$(seeded "$here/fixtures/seed-1.eml" "$here/fixtures/seed-2.eml")" \
  "Inbox holds the seeded messages"
expect "$(grep -c '^From ann ' "$box/Inbox")" 2 "separator lines"
shot receiving
click 77 82
wait_until 5 '[ -z "$(window Password)" ]' || fail "receiving window closes on OK"

# -- Reader and Delete: the first message goes to the Trash.
click 40 20
wait_until 5 '[ -n "$(window "Mail Reader")" ]' || fatal "reader"
shot reader
click 127 225
wait_until 5 '[ "$(messages "$box/Trash")" = 1 ]' || fail "deleted message in the Trash"
expect "$(messages "$box/Inbox")" 1 "one message left in the Inbox"
grep -q '^Subject: first$' "$box/Trash" || fail "the first message was deleted"

# -- The folder menu: Trash, whose Delete removes for good.
menu_pick 62 7 75 71
click 40 20
wait_until 5 '[ -n "$(window "Mail Reader")" ]' || fail "reader in the Trash"
click 127 225
wait_until 5 '[ "$(stat -c %s "$box/Trash")" = 0 ]' || fail "Delete in the Trash removes"
menu_pick 62 7 75 23

# -- Compose and Send: delivered to aiosmtpd, filed in Sent.
click 18 229
wait_until 5 '[ -n "$(window "Mail Reader")" ]' || fatal "composer"
typein 95 27 "Bob <bob@example.net>"
typein 95 63 "Hello Bob"
click 80 140
xdotool type --delay 5 "Line one"
xdotool key Return period Return
xdotool type --delay 5 "From here"
click 23 224
wait_until 20 '[ "$(find "$work/delivered/new" -type f 2>/dev/null | wc -l)" = 1 ]' ||
  fail "aiosmtpd received the message"
wait_until 5 '[ "$(messages "$box/Sent")" = 1 ]' || fail "sent message filed in Sent"
expect "$(messages "$box/Outbox")" 0 "Outbox empty after Send"
got=$(find "$work/delivered/new" -type f | head -1)
# What arrived is the stored message less its separator and closing line,
# plus the headers aiosmtpd adds.
want=$(sed -e '1d' -e '$d' -e 's/^ From here$/ From here/' "$box/Sent")
expect "$(grep -v '^X-\(Peer\|MailFrom\|RcptTo\):' "$got")" "$want" "delivered text"
grep -qx 'X-MailFrom: ann@example.org' "$got" || fail "envelope sender"
grep -qx 'X-RcptTo: bob@example.net' "$got" || fail "envelope recipient"
wait_until 10 '[ "$(visible)" = 2 ]' || fail "message box after Send"
shot sent
dismiss

# -- A refused recipient: the alert shows the server's text, the message stays.
click 18 229
wait_until 5 '[ -n "$(window "Mail Reader")" ]' || fatal "composer again"
typein 95 27 "nobody@example.net"
typein 95 63 "Refused"
click 80 140
xdotool type --delay 5 "not for you"
click 23 224
wait_until 20 'grep -q "Recipient address rejected" "$work/quillo.err"' || fail "server text shown"
expect "$(grep 'rejected' "$work/quillo.err")" \
  "quillo: 5.1.1 <nobody@example.net>: Recipient address rejected" "alert text"
expect "$(messages "$box/Outbox")" 1 "refused message stays in the Outbox"
expect "$(messages "$box/Sent")" 1 "nothing more in Sent"
wait_until 10 '[ "$(visible)" = 2 ]' || fail "alert after the refusal"
shot refused
dismiss

# -- IMAP with keep, the password asked at Retrieve and never stored.
peers_seed ann "$here/fixtures/seed-1.eml" "$here/fixtures/seed-2.eml"
menu_pick 10 7 40 23
wait_until 5 '[ -n "$(window setup)" ]' || fatal "settings dialog again"
click 112 60
click 58 75
click 98 143
wait_until 5 '[ -n "$(window Password)" ]' || fail "settings password window again"
click 87 77
click 30 166
wait_until 5 'grep -qx "password " "$HOME/.quillo"' || fail "Cancel in the password window empties it"
grep -qx 'servertype imap' "$HOME/.quillo" && grep -qx 'keep_stat keep' "$HOME/.quillo" ||
  fail "IMAP with keep saved: $(cat "$HOME/.quillo")"
click 60 229
wait_until 5 '[ -n "$(window Password)" ]' || fatal "retrieval password window"
typein 80 48 "$password"
click 30 77
wait_until 40 '[ "$(messages "$box/Inbox")" = 3 ]' || fail "IMAP messages in the Inbox"
expect "$(maildir_count)" 2 "IMAP with keep leaves the messages"
grep -q 'p"aw' "$HOME/.quillo" && fail "retrieval password stored"
wait_until 10 '[ ! -e "$HOME/.fetchmailrc" ]' || fail "fetchmailrc removed after IMAP"
click 77 82

kill $pid
finish
