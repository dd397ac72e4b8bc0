# Programs that do not register: one with a SIGUSR1 handler of its own gets
# every hand-over, also one that comes before it catches the signal; one
# that never catches it is ended by a hand-over, as by a plain kill.
# Usage: signals.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/finch"
F=$T/finch

# Started with a handler of its own that it installs only after 300 ms: the
# hand-over right after the start waits for it.
SOLOEXEC_PROBE_OWN=1 SOLOEXEC_PROBE_DELAY_MS=300 send rerun_or_run "$F" first
pid=$out
send rerun_or_run "$F" second
expect "$out" "$pid" "early hand-over to a program with its own handler"
expect "$(cat "$T/err")" "" "early hand-over stderr"
wait_lines call 2
kill -0 "$pid" 2>/dev/null || fail "the early hand-over ended the program"
# Hand-overs one after another: each waits until the one before it was read
# (the program reads the file itself; the library's mark is not cleared).
for w in third fourth fifth; do
  send rerun "$F" "$w"
  expect "$out" "$pid" "hand-over [$w]"
  expect "$(cat "$T/err")" "" "hand-over [$w] stderr"
done
wait_lines call 5
expect "$(grep ^call "$T/log" | sed 's/.*depth=1 //')" "[$F] [first]
[$F] [second]
[$F] [third]
[$F] [fourth]
[$F] [fifth]" "own arguments, then every hand-over once, in order"
# Hand-overs while the program is busy with the one before (a second in
# its loop): each waits until the file was read, so none is overwritten.
for w in --sleep sixth seventh; do
  send rerun "$F" "$w"
  expect "$(cat "$T/err")" "" "hand-over [$w] to a busy program stderr"
done
wait_lines call 8
expect "$(grep ^call "$T/log" | tail -n 3 | sed 's/.*depth=1 //')" "[$F] [--sleep]
[$F] [sixth]
[$F] [seventh]" "hand-overs behind a busy program: every one read, in order"
send rerun "$F" --quit
wait_until 5 test ! -e "/proc/$pid/exe" || fail "finch did not quit"

# A program that never catches SIGUSR1: the hand-over succeeds and ends it.
cp "$(command -v sleep)" "$T/nap"
send rerun_or_run "$T/nap" 60
nap=$out
expect "$(basename "$(readlink "/proc/$nap/exe")")" nap "nap started"
send rerun "$T/nap" x
expect "$out" "$nap" "hand-over to a program that never registers"
expect "$(cat "$T/err")" "" "hand-over to nap stderr"
wait_until 5 test ! -e "/proc/$nap/exe" && ok "the hand-over ended nap" || fail "nap still runs"
finish
