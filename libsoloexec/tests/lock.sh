# The pid file's lock: while another launcher holds it, a plain start gives 0
# at once and drops the request; a start with arguments waits for it.
# Usage: lock.sh PROBE
PROBE=$1
source "$(dirname "$0")/lib.sh"

cp "$PROBE" "$T/lark"
L=$T/lark
send rerun_or_run "$L"
pid=$out
wait_lines call 1

# util-linux flock holds the lock until the gate is opened.
mkfifo "$T/gate"
flock -o /tmp/lark.pid cat "$T/gate" >/dev/null &
holder=$!
until_true 5 eval '! flock -n /tmp/lark.pid true' || fail "lock not taken"

for op in rerun_or_run rerun; do
  : >"$T/out"
  SOLOEXEC_PROBE_SEND=$op timeout 10 "$PROBE" "$L" >"$T/out" 2>"$T/err"
  expect "$(cat "$T/out")" 0 "$op without arguments while the lock is held"
  expect "$(cat "$T/err")" "" "$op while locked is silent"
done
[ -e /tmp/lark.arg ] && fail "a dropped start wrote the arg file"

SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$L" a >"$T/waiting.out" 2>&1 &
waiting=$!
sleep 0.5
kill -0 $waiting 2>/dev/null || fail "a start with arguments did not wait for the lock"
expect "$(lines call)" 1 "no hand-over while the lock is held"

echo >"$T/gate"
wait $holder
wait $waiting
expect "$(cat "$T/waiting.out")" "$pid" "the waiting start hands over after the lock"
wait_lines call 2
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [a]" "waited hand-over"
expect "$(lines start)" 1 "one instance"

send rerun_or_run "$L"
expect "$out" "$pid" "plain start after the lock is free"
wait_lines call 3
kill "$pid"
finish
