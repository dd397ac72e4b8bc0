#!/bin/bash
# beamrecv end to end in private mount and network namespaces: Debian's
# obexput and a raw-socket peer push over the loopback link; the handlers
# of a stand-in /etc/obex record how they were run; the status window on
# the test's own Xvfb; signals; and the IrDA paths as this kernel has them.
# Usage: receive_e2e.sh BEAMRECV BEAMSCAN
source "$(dirname "$0")/../../../tests/support/beam_ns.sh" || exit 1
beamrecv=$1 beamscan=$2
beam_ns_setup "$beamscan"
private_ns_xvfb
printf '#!/bin/sh\necho "$(basename "$0") $*" >>/tmp/handlers.log\nls -l /proc/$$/fd | grep -c socket: >/tmp/handler-sockets\nsleep 1\necho "end $(basename "$0")" >>/tmp/handlers.log\n' >/etc/obex/ext/vcs
chmod 755 /etc/obex/ext/vcs


port=6500
export BEAM_LOOPBACK_PORT=$port
"$beamrecv" --nodetach >/tmp/rx.out 2>/tmp/rx.err &
rx=$!
wait_for_line /tmp/rx.out "Registering server" || fail "server did not register"
sleep 0.3

# peers that hold their link: silent after a CONNECT, silent in the middle
# of a PUT, one that reads none of the answers to its flood of CONNECTs,
# and one that sends a packet a byte every 8 s, so that its link is never
# idle for 10 s; each has a server of its own and an honest obexput queued
# behind it, which must be served before it gives up (20 s). Beside them a
# slow but steady peer whose PUT takes 12 s. Checked at the end; these
# servers show no window, which would stand beside the main server's.
mkdir /tmp/src
for p in 6502 6503 6504 6505 6506; do
  DISPLAY=:65000 HANDLERS_LOG=/tmp/idle-$p.log BEAM_LOOPBACK_PORT=$p \
    "$beamrecv" --nodetach >/tmp/rx-$p.out 2>&1 &
  idle_servers+=" $!"
  wait_for_line /tmp/rx-$p.out "Registering server" || fail "server $p did not register"
  echo "queued behind $p" >/tmp/src/queued-$p.txt
done
"${obex_peer[@]}" idle 6502 connected >/tmp/idle-6502.peer 2>&1 &
"${obex_peer[@]}" idle 6503 mid_put >/tmp/idle-6503.peer 2>&1 &
"${obex_peer[@]}" flood 6504 >/tmp/idle-6504.peer 2>&1 &
"${obex_peer[@]}" trickle 6505 >/tmp/idle-6505.peer 2>&1 &
"${obex_peer[@]}" steady 6506 >/tmp/idle-6506.peer 2>&1 &
# queue_behind PORT LINES: once the peer on PORT has printed LINES lines
# (it holds the link from then on), obexput sends there
queue_behind() {
  (wait_until 15 "[ \$(wc -l </tmp/idle-$1.peer) -ge $2 ]" &&
    cd /tmp/src && obexput -n 127.0.0.1:$1 -U none -H -S -p queued-$1.txt >/dev/null 2>&1) &
  queued+=" $!"
}
queue_behind 6502 1
queue_behind 6503 2
queue_behind 6504 1
queue_behind 6505 1

# registered N: waits until the server has registered N times
registered() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(grep -c '^Registering server$' /tmp/rx.out)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
n=1
# served: one more connection has ended; waits until the server has
# registered again for the next
served() {
  n=$((n + 1))
  registered $n
}
registered_on() { wait_until 5 "[ \$(grep -c '^Registering server$' /tmp/rx-$1.out) -ge 2 ]"; }

printf 'BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n' >/tmp/src/note.vcs
printf 'BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n' >/tmp/src/item.tod
# obexput exits 255 even when the object went over: the stored file tells
(cd /tmp/src && obexput -n 127.0.0.1:$port -U none -H -S -p note.vcs >/dev/null 2>&1)
served
check "obexput .vcs stored" cmp -s /tmp/src/note.vcs /tmp/note.vcs
check "ext/vcs handler ran and was waited for" \
  grep -qx "vcs /tmp/note.vcs" /tmp/handlers.log
check "... to its end before the server registered again" grep -qx "end vcs" /tmp/handlers.log
check "received line" grep -qx "Received file: note.vcs, type: , creator_id: 0" /tmp/rx.out
(cd /tmp/src && obexput -n 127.0.0.1:$port -U none -H -S -p item.tod >/dev/null 2>&1)
served
check "obexput .tod stored" cmp -s /tmp/src/item.tod /tmp/item.tod
check ".tod without handler goes to default_handle" \
  wait_for_line /tmp/handlers.log "default_handle /tmp/item.tod"
check "stored mode 0644" [ "$(stat -c %a /tmp/item.tod)" = 644 ]

# push CASE: the raw peer's responses, one line each
push() { "${obex_peer[@]}" push $port "$1" 2>&1 | tr '\n' ' '; }

out=$(push plain)
served
check "raw plain push answered ($out)" [ "$out" = "rsp 0xa0 rsp 0xa0 rsp 0xa0 " ]
check "ext/vcf handler" grep -qx "vcf /tmp/card.vcf" /tmp/handlers.log

: >/tmp/handlers.log
out=$(push noname)
served
check "no Name: stored as the unknown object" [ -f /tmp/OBEX_PUT_Unknown_object ]
check "no Name: default handler" \
  wait_for_line /tmp/handlers.log "default_handle /tmp/OBEX_PUT_Unknown_object"

: >/tmp/handlers.log
out=$(push nobody)
served
check "no Body: reported, nothing stored, no handler" \
  eval '[ ! -e /tmp/empty.vcf ] && [ ! -s /tmp/handlers.log ] && grep -qx "Got a PUT without a body" /tmp/rx.out'

out=$(push dotdot)
served
check "name '..' refused ($out)" eval '[ "$out" = "rsp 0xa0 rsp 0xc0 rsp 0xa0 " ] && [ ! -s /tmp/handlers.log ]'

out=$(push updir)
served
check "name '../x' stored as /tmp/x" eval '[ -f /tmp/x ] && [ ! -e /x ]'
check "... and handed on as /tmp/x" wait_for_line /tmp/handlers.log "default_handle /tmp/x"

out=$(push type_nonul)
served
check "Type without NUL read to its end" grep -qx "TYPE = text/x-vcard" /tmp/rx.out
check "... and its object stored" [ -f /tmp/t.vcf ]

: >/tmp/handlers.log
out=$(push huge_length)
served
check "huge Length refused ($out)" eval '[ "$out" = "rsp 0xa0 rsp 0xcd rsp 0xa0 " ] && [ ! -e /tmp/huge.vcf ] && [ ! -s /tmp/handlers.log ]'

out=$(push drop_mid_body)
served
check "link dropped mid-body runs transfer_broken" \
  wait_for_line /tmp/handlers.log "transfer_broken "
check "... and stores nothing" [ ! -e /tmp/cut.vcf ]

: >/tmp/handlers.log
out=$(push two_puts)
served
check "two PUTs: both stored" eval '[ "$(cat /tmp/first.txt)" = one ] && [ -f /tmp/second.vcf ]'
check "two PUTs: the last one dispatched" \
  eval 'grep -qx "vcf /tmp/second.vcf" /tmp/handlers.log && ! grep -q first /tmp/handlers.log'

out=$(push end_of_body)
served
check "Body then empty End-of-Body stored whole" \
  grep -q "^END:VCARD" /tmp/card.vcf

# packets the OBEX library must never see: answered with Bad Request, the
# link ends, the server serves the next connection
malformed=(
  "one PUT packet of 5,000 bytes|push big_packet"
  "a 60 KB packet|push huge_packet"
  "a 511-character Name|push long_name"
  "End-of-Body of length 0, no CONNECT|raw 820006490000"
  "End-of-Body of length 0|raw --connect 820006490000"
  "Body of length 0|raw --connect 820006480000"
  "header 0x09 of length 0|raw --connect 820006090000"
  "Name of length 2|raw --connect 820006010002"
  "packet length 2, no CONNECT|raw 820002"
  "packet length 0|raw --connect 820000"
)
for row in "${malformed[@]}"; do
  how=${row#*|}
  out=$("${obex_peer[@]}" ${how%% *} $port ${how#* } 2>&1 | grep '^rsp' | tr '\n' ' ')
  served
  check "${row%%|*}: Bad Request ($out)" eval '[[ "$out" == *"rsp 0xc0 "* ]] && kill -0 $rx'
done
check "... nothing of them stored" eval '! ls /tmp/big.vcf /tmp/huge.vcf /tmp/nnn* 2>/dev/null'
head -c 20000 /dev/urandom >/tmp/src/after.bin
(cd /tmp/src && obexput -n 127.0.0.1:$port -U none -H -S -p after.bin >/dev/null 2>&1)
served
check "obexput right after: stored whole" cmp -s /tmp/src/after.bin /tmp/after.bin

out=$("${obex_peer[@]}" raw $port --connect 82000b4200034900056869 2>&1 | tr '\n' ' ')
served
check "an empty Type is an empty value ($out)" \
  eval '[ "$out" = "rsp 0xa0 rsp 0xa0 " ] && grep -qx "TYPE = " /tmp/rx.out && [ "$(cat /tmp/OBEX_PUT_Unknown_object)" = hi ] && kill -0 $rx'

# what stands in /tmp is replaced only when the server stored it itself;
# otherwise the object gets the first free numbered name
: >/tmp/handlers.log
out=$(push plain)
served
check "a file it stored before is replaced" \
  eval 'wait_for_line /tmp/handlers.log "vcf /tmp/card.vcf" && [ ! -e /tmp/card-1.vcf ]'
echo secret >/tmp/target
rm -f /tmp/card.vcf
ln -s /tmp/target /tmp/card.vcf
out=$(push plain)
served
check "a planted link is neither followed nor replaced" \
  eval '[ "$(cat /tmp/target)" = secret ] && [ "$(readlink /tmp/card.vcf)" = /tmp/target ]'
check "... the object stored as card-1.vcf and handed on so" \
  eval 'grep -q "^FN:Test" /tmp/card-1.vcf && wait_for_line /tmp/handlers.log "vcf /tmp/card-1.vcf"'
echo 4242 >/tmp/zusm.pid
echo theirs >/tmp/notes.vcf
chown 4321 /tmp/notes.vcf
printf 'x' >/tmp/notes-1.vcf
for f in zusm.pid notes.vcf; do
  out=$(push name=$f)
  served
done
check "a running program's pid file is kept" \
  eval '[ "$(cat /tmp/zusm.pid)" = 4242 ] && grep -q "^FN:Test" /tmp/zusm-1.pid'
check "another user's file is kept, and a taken number skipped" \
  eval '[ "$(cat /tmp/notes.vcf)" = theirs ] && [ "$(cat /tmp/notes-1.vcf)" = x ] && grep -q "^FN:Test" /tmp/notes-2.vcf'
check "... and the handler gets the name stored" \
  eval 'wait_for_line /tmp/handlers.log "vcf /tmp/notes-2.vcf" && grep -qx "default_handle /tmp/zusm-1.pid" /tmp/handlers.log'

# names the server shortens: each object is stored, and handed on, under
# the one name it was stored under
long=$(printf 'K%.0s' {1..300})
shortened=(
  "a zero unit|nul_name|nulmid|default_handle"
  "U+0100, whose low byte is 0|name=nulmid$(printf '\xc4\x80').vcf|nulmid|default_handle"
  "300 characters|name=$long.vcs|${long:0:246}.vcs|vcs"
)
for row in "${shortened[@]}"; do
  IFS='|' read -r what how stored handler <<<"$row"
  : >/tmp/handlers.log
  rm -f "/tmp/$stored"
  out=$(push "$how")
  served
  check "a Name with $what: stored as /tmp/${stored:0:12}..., handed to $handler so" \
    eval 'grep -q "^FN:Test" "/tmp/$stored" && wait_for_line /tmp/handlers.log "$handler /tmp/$stored" && [ "$(wc -l </tmp/handlers.log)" -le 2 ]'
done

# the window, while a peer is connected, and SIGUSR2 ending that connection
mapped() { xwininfo -root -tree 2>/dev/null | grep -q ' 140x50+'; }
mkfifo /tmp/peer.in
"${obex_peer[@]}" push $port pause </tmp/peer.in >/tmp/peer.out 2>&1 &
pp=$!
exec {hold}>/tmp/peer.in
wait_for_line /tmp/peer.out "rsp 0xa0" || fail "no CONNECT answer"
wait_until 5 mapped && ok "status window shown while connected" ||
  fail "status window shown while connected"
kill -USR2 $rx
served
check "SIGUSR2 ends the connection and the server registers again" grep -qx "sig_usr" /tmp/rx.out
echo go >&$hold
exec {hold}>&-
wait $pp
check "... the peer's link is gone" eval '[ "$(grep -c "rsp 0xa0" /tmp/peer.out)" = 1 ]'
wait_until 5 '! mapped' && ok "status window hidden after the connection" ||
  fail "status window hidden after the connection"
out=$(push plain)
served
check "serving again after SIGUSR2 ($out)" [ "$out" = "rsp 0xa0 rsp 0xa0 rsp 0xa0 " ]

sockets=$(ls -l /proc/$rx/fd | grep -c 'socket:')
check "no connection left open: listening and X sockets only ($sockets)" [ "$sockets" -le 2 ]
check "handlers inherit no socket" [ "$(cat /tmp/handler-sockets)" = 0 ]
kill -TERM $rx
wait $rx
rc=$?
check "SIGTERM ends the server with 0 ($rc)" [ $rc = 0 ]

# detached: the starting process returns at once, the daemon serves; its
# umask is 0, its handlers' 022
printf '#!/bin/sh\numask >/tmp/handler-umask\n' >/etc/obex/ext/vcf
BEAM_LOOPBACK_PORT=6501 "$beamrecv" >/tmp/rx2.out 2>&1
rc=$?
check "detaching start returns 0" [ $rc = 0 ]
wait_until 5 "ss -Hltn 'sport = :6501' | grep -q ." || fail "the detached server never listened"
out=$("${obex_peer[@]}" push 6501 plain 2>&1 | tr '\n' ' ')
check "the detached server serves ($out)" [ "$out" = "rsp 0xa0 rsp 0xa0 rsp 0xa0 " ]
daemon=$(ss -Hltnp 'sport = :6501' | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2)
check "the handler's umask is 022" eval 'wait_until 5 "[ -s /tmp/handler-umask ]" && [ "$(cat /tmp/handler-umask)" = 0022 ]'
check "the daemon's own umask stays 0" grep -qx "Umask:.0000" /proc/$daemon/status
[ -n "$daemon" ] && kill -TERM "$daemon"

# IrDA as this kernel has it: registering fails, the server backs off
unset BEAM_LOOPBACK_PORT
"$beamrecv" --nodetach >/tmp/ir.out 2>/tmp/ir.err &
ir=$!
sleep 3
kill -TERM $ir
wait $ir
rc=$?
count=$(grep -c '^Registering server$' /tmp/ir.out)
check "IrDA: register fails with the kernel's reason" \
  grep -q "^beamrecv: can't offer the OBEX service: Address family not supported" /tmp/ir.err
check "IrDA: backs off instead of spinning ($count tries in 3 s)" [ "$count" -le 2 ]
check "IrDA: SIGTERM while backing off ends with 0 ($rc)" [ $rc = 0 ]

# the peers that held their link: cut off once no byte moved for 10 s
# (the flood's last answer moved before its last request went out)
held=(
  "6502|silent after a CONNECT|1[01]"
  "6503|silent in a PUT|1[01]"
  "6504|reading no answer|\([0-9]\|1[01]\)"
  "6505|sending a byte every 8 s (from its first byte)|1[01]"
)
for row in "${held[@]}"; do
  IFS='|' read -r p what after <<<"$row"
  wait_until 20 "grep -q '^closed after' /tmp/idle-$p.peer"
  check "peer $what cut off: $(tail -1 /tmp/idle-$p.peer)" \
    grep -qx "closed after $after s" /tmp/idle-$p.peer
  check "... as a broken transfer" grep -qx "transfer_broken " /tmp/idle-$p.log
  check "... and the server registers again" registered_on $p
done
check "... the PUTs cut off store nothing" eval '[ ! -e /tmp/stall.vcf ] && [ ! -e /tmp/trickle.vcf ]'
wait $queued
for p in 6502 6503 6504 6505; do
  check "obexput queued behind the peer holding $p: stored" cmp -s /tmp/src/queued-$p.txt /tmp/queued-$p.txt
  check "... and handed on" grep -qx "default_handle /tmp/queued-$p.txt" /tmp/idle-$p.log
done
for i in $(seq 0 254); do printf 'line %03d\n' "$i"; done >/tmp/src/steady.txt
wait_until 20 "[ \$(wc -l </tmp/idle-6506.peer) -ge 5 ]"
out=$(tr '\n' ' ' </tmp/idle-6506.peer)
check "a slow but steady PUT of 12 s answered ($out)" \
  [ "$out" = "rsp 0xa0 rsp 0x90 rsp 0x90 rsp 0xa0 rsp 0xa0 " ]
check "... stored whole" cmp -s /tmp/src/steady.txt /tmp/steady.txt
check "... and handed on, the link never broken" \
  eval 'grep -qx "default_handle /tmp/steady.txt" /tmp/idle-6506.log && ! grep -q transfer_broken /tmp/idle-6506.log'
kill -TERM $idle_servers

if [ $checks_failed != 0 ]; then
  echo "--- server output"
  grep -v PROGRESS /tmp/rx.out | tail -40
  cat /tmp/rx.err
  for p in 6502 6503 6504 6505 6506; do
    echo "--- server on $p, its peer"
    grep -v PROGRESS /tmp/rx-$p.out | tail -8
    cat /tmp/idle-$p.peer
  done
fi
finish
