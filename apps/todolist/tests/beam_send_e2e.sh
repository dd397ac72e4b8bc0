#!/bin/bash
# The beam sender end to end in private mount and network namespaces: the
# exact header bytes it sends (a raw-socket receiver), a refused PUT, the
# whole road to beamrecv and its handler, and the IrDA and beamscan
# failure paths as this kernel has them.
# Usage: beam_send_e2e.sh BEAM_SEND_PROBE BEAMRECV BEAMSCAN
source "$(dirname "$0")/../../../tests/support/beam_ns.sh" || exit 1
probe=$1 beamrecv=$2 beamscan=$3
beam_ns_setup "$beamscan"
private_ns_xvfb
export HOME=/tmp/home
mkdir -p $HOME

mapped() { xwininfo -root -tree 2>/dev/null | grep -q ' 140x50+'; }

# capture FILE REMOTE [refuse]: beams FILE to the raw receiver; its record
# goes to /tmp/cap.out, the sender's to /tmp/tx.out and /tmp/tx.err
capture() {
  local file=$1 remote=$2
  shift 2
  : >/tmp/beamscan.log
  "${obex_peer[@]}" capture 6600 "$@" >/tmp/cap.out 2>&1 &
  local cp=$!
  wait_for_line /tmp/cap.out listening || fail "no raw receiver"
  BEAM_LOOPBACK_PORT=6600 "$probe" "$file" "$remote" >/tmp/tx.out 2>/tmp/tx.err
  tx_rc=$?
  # a receiver that holds the link ends by itself once it sees the end
  case ${1:-} in deaf | mute) ;; *) kill $cp 2>/dev/null ;; esac
  wait $cp 2>/dev/null
}
# headers: the header lines of the capture, packets run together
headers() { grep '^  ' /tmp/cap.out | sed 's/^  //'; }
body_hex() { headers | awk '$1 == "0x48" || $1 == "0x49" { printf "%s", $2 }'; }

printf 'BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n' >/tmp/plq-to-do.tod
capture /tmp/plq-to-do.tod todo.vcs &
bg=$!
wait_until 5 mapped && ok "status window up during the discovery pause" ||
  fail "status window up during the discovery pause"
wait $bg
capture /tmp/plq-to-do.tod todo.vcs
check "sent (rc $tx_rc)" [ $tx_rc = 0 ]
check "discovery on, then off" [ "$(tr '\n' ' ' </tmp/beamscan.log)" = "1 0 " ]
check "CONNECT, PUT, DISCONNECT" \
  eval '[ "$(grep -o "^[A-Z]*" /tmp/cap.out | uniq | tr "\n" " ")" = "CONNECT PUT DISCONNECT " ]'
names=$(headers | awk '{ print $1 }' | uniq | tr '\n' ' ')
check "headers Name, Length, Creator ID, Body in that order ($names)" \
  eval '[ "$names" = "0x01 0xc3 0xcf 0x49 " ] || [ "$names" = "0x01 0xc3 0xcf 0x48 0x49 " ]'
check "Name todo.vcs as 18 bytes of big-endian units" \
  eval 'headers | grep -qx "0x01 0074006f0064006f002e0076006300730000"'
size=$(stat -c %s /tmp/plq-to-do.tod)
check "Length the file's size in 4 bytes" eval 'headers | grep -qx "0xc3 $(printf %08x $size)"'
check "Creator ID the letters todo" eval 'headers | grep -qx "0xcf 746f646f"'
check "body whole, ended by End-of-Body" \
  eval '[ "$(body_hex)" = "$(od -An -v -tx1 /tmp/plq-to-do.tod | tr -d " \n")" ] && [ "$(headers | tail -1 | cut -c1-4)" = 0x49 ]'
check "file lines on standard output" \
  eval 'grep -qx "name=/tmp/plq-to-do.tod, size=$size" /tmp/tx.out && grep -qx "This is a todo file" /tmp/tx.out'
check "the window is gone afterwards" eval '! mapped'

head -c 20000 /dev/urandom >/tmp/notes.txt
capture /tmp/notes.txt notes.txt
sizes=$(grep -o 'size=[0-9]*' /tmp/cap.out | cut -d= -f2 | sort -n | tail -1)
check "20 kB in several packets, none above the peer's packet size ($sizes)" \
  eval '[ "$(grep -c "^PUT" /tmp/cap.out)" -gt 2 ] && [ "$sizes" -le 8192 ]'
check "... the body whole" eval '[ "$(body_hex)" = "$(od -An -v -tx1 /tmp/notes.txt | tr -d " \n")" ]'
check "memo for .txt" eval 'headers | grep -qx "0xcf 6d656d6f" && grep -qx "This is a Memo pad file" /tmp/tx.out'

: >/tmp/empty.tod
capture /tmp/empty.tod todo.vcs
check "empty file: Length 0, empty body" \
  eval 'headers | grep -qx "0xc3 00000000" && [ -z "$(body_hex)" ] && [ $tx_rc = 0 ]'

capture /tmp/missing.tod todo.vcs
check "unreadable file: no PUT, no DISCONNECT, failure" \
  eval 'grep -qx "Error making OBEX object from file." /tmp/tx.err && ! grep -q "^PUT\|^DISCONNECT" /tmp/cap.out && [ $tx_rc = 1 ]'
check "... discovery still switched off" [ "$(tr '\n' ' ' </tmp/beamscan.log)" = "1 0 " ]

capture /tmp/plq-to-do.tod todo.vcs refuse
check "a refused PUT is a failure" \
  eval '[ $tx_rc = 1 ] && grep -q "^Peer refused the object: " /tmp/tx.err'

capture /tmp/plq-to-do.tod todo.vcs refuse_connect
check "a refused CONNECT still gets the PUT and the DISCONNECT (rc $tx_rc)" \
  eval '[ "$(grep -o "^[A-Z]*" /tmp/cap.out | uniq | tr "\n" " ")" = "CONNECT PUT DISCONNECT " ] && [ $tx_rc = 0 ]'
check "... the body whole, the refusal told" \
  eval '[ "$(body_hex)" = "$(od -An -v -tx1 /tmp/plq-to-do.tod | tr -d " \n")" ] && grep -qx "Peer refused the connection" /tmp/tx.err'

# receivers that hold the link: one that stops reading once the PUT's
# packets are answered ahead (its window fills), one that reads on but
# answers nothing after the CONNECT; the sender gives up on each 10 s after
# the last packet moved, as on a broken link, and still switches discovery
# off (the file large enough that what it writes backs up)
head -c 8000000 /dev/zero >/tmp/large.txt
for mode in deaf mute; do
  capture /tmp/large.txt large.txt $mode
  check "$mode receiver: let go $(tail -1 /tmp/cap.out)" grep -qx "closed after 1[0-2] s" /tmp/cap.out
  check "... as a broken link, a failure (rc $tx_rc)" \
    eval 'grep -qx "Link broken (this does not have to be an error)!" /tmp/tx.err && [ $tx_rc = 1 ] && grep -qx "beam result -1" /tmp/tx.out'
  check "... discovery switched off" [ "$(tr '\n' ' ' </tmp/beamscan.log)" = "1 0 " ]
done

# the whole road: a stored item beamed to beamrecv and its palm handler
BEAM_LOOPBACK_PORT=6601 "$beamrecv" --nodetach >/tmp/rx.out 2>/tmp/rx.err &
rx=$!
wait_for_line /tmp/rx.out "Registering server" || fail "beamrecv did not register"
key=$("$probe" --save "Buy milk")
: >/tmp/beamscan.log
BEAM_LOOPBACK_PORT=6601 "$probe" --item "$key" >/tmp/tx.out 2>/tmp/tx.err
tx_rc=$?
check "item beamed (rc $tx_rc)" [ $tx_rc = 0 ]
check "palm handler for todo ran with /tmp/todo.vcs" \
  wait_for_line /tmp/handlers.log "746f646f /tmp/todo.vcs"
check "the received object is the item's VTODO" \
  eval 'grep -q "^DESCRIPTION;QUOTED-PRINTABLE:Buy milk" /tmp/todo.vcs && grep -q "^UID:$key" /tmp/todo.vcs'
check "the temporary file is gone" eval '! ls /tmp/plq-to-do-* 2>/dev/null'
check "received with creator id todo" \
  grep -qx "Received file: todo.vcs, type: , creator_id: 746f646f" /tmp/rx.out
rm /tmp/todo.vcs
BEAM_LOOPBACK_PORT=6601 "$probe" /tmp/plq-to-do.tod todo.vcs >/tmp/tx.out 2>/tmp/tx.err
check "the edit dialog's file arrives as /tmp/todo.vcs" cmp -s /tmp/plq-to-do.tod /tmp/todo.vcs
kill -TERM $rx
wait $rx

# IrDA as this kernel has it: no connection, discovery still switched off
: >/tmp/beamscan.log
start=$(date +%s)
"$probe" /tmp/plq-to-do.tod todo.vcs >/tmp/tx.out 2>/tmp/tx.err
tx_rc=$?
took=$(($(date +%s) - start))
check "IrDA: Couldn't connect after the 5 s pause ($took s)" \
  eval 'grep -qx "Couldnt'"'"' connect" /tmp/tx.err && [ $tx_rc = 1 ] && [ $took -ge 6 ]'
check "IrDA: beamscan 0 still run" [ "$(tr '\n' ' ' </tmp/beamscan.log)" = "1 0 " ]

# beamscan missing: no connection attempt, no second run
"${obex_peer[@]}" capture 6600 >/tmp/cap.out 2>&1 &
cp=$!
wait_for_line /tmp/cap.out listening
start=$(date +%s)
PATH=/usr/bin:/bin BEAM_LOOPBACK_PORT=6600 "$probe" /tmp/plq-to-do.tod todo.vcs >/tmp/tx.out 2>/tmp/tx.err
tx_rc=$?
took=$(($(date +%s) - start))
kill $cp
wait $cp 2>/dev/null
check "beamscan missing: discovery error, no connection ($took s)" \
  eval 'grep -qx "Error execvping beamscan: 256" /tmp/tx.err && grep -q "^execvp: " /tmp/tx.err && ! grep -q CONNECT /tmp/cap.out && [ $took -lt 4 ] && [ $tx_rc = 1 ]'

# the switch file missing: beamscan exits 255
mv /proc/sys/net/irda/discovery /proc/sys/net/irda/gone
: >/tmp/beamscan.log
"$probe" /tmp/plq-to-do.tod todo.vcs >/tmp/tx.out 2>/tmp/tx.err
check "beamscan 255: discovery error, beamscan not run with 0" \
  eval 'grep -qx "Error execvping beamscan: 65280" /tmp/tx.err && [ "$(cat /tmp/beamscan.log)" = 1 ]'
mv /proc/sys/net/irda/gone /proc/sys/net/irda/discovery

# beamscan itself
check "beamscan 1 writes the single byte 1" eval '"$beamscan" 1 && [ "$(od -An -c /proc/sys/net/irda/discovery | tr -d " ")" = 1 ]'
out=$("$beamscan" 2>&1)
rc=$?
check "beamscan without a value: usage, status 1" eval '[ $rc = 1 ] && [ "$out" = "Usage: beamscan 0|1" ]'

if [ $checks_failed != 0 ]; then
  echo "--- capture"
  cat /tmp/cap.out
  echo "--- sender"
  cat /tmp/tx.out /tmp/tx.err | tr -s '.' | tail -20
fi
finish
