# The pid file's lock: while another launcher holds it, a plain start gives 0
# at once and drops the request; a start with arguments waits for it.
# Usage: lock.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark
send rerun_or_run "$L"
pid=$out
wait_lines call 1

# util-linux flock holds the lock until the gate is opened.
mkfifo "$T/gate"
flock -o /tmp/lark.pid cat "$T/gate" >/dev/null &
holder=$!
wait_until 5 eval '! flock -n /tmp/lark.pid true' || fail "lock not taken"

for op in rerun_or_run rerun; do
  : >"$T/out"
  SOLOEXEC_PROBE_SEND=$op timeout 10 "$PROBE" "$L" >"$T/out" 2>"$T/err"
  expect "$(cat "$T/out")" 0 "$op without arguments while the lock is held"
  expect "$(cat "$T/err")" "" "$op while locked is silent"
done
[ -e /tmp/lark.arg ] && fail "a dropped start wrote the arg file"

SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$L" a >"$T/waiting.out" 2>&1 &
waiting=$!
# The kernel lists a blocked flock as "-> FLOCK ... <pid> ..." in /proc/locks.
wait_until 5 "grep -q '^[0-9]*: -> FLOCK  *ADVISORY  *WRITE $waiting ' /proc/locks" ||
  fail "a start with arguments did not wait for the lock: $(cat /proc/locks)"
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

# While a launcher waits on the lock of a stale pid file, its holder removes
# that file and a new one names the running instance: the waiter must go by
# the file the name stands for now, not delete it and start a second one.
dead=$(sh -c 'echo $$')
printf '%s\n' "$dead" >/tmp/lark.pid
flock -o /tmp/lark.pid cat "$T/gate" >/dev/null &
holder=$!
wait_until 5 eval '! flock -n /tmp/lark.pid true' || fail "lock not taken"
SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$L" b >"$T/waiting.out" 2>"$T/waiting.err" &
waiting=$!
wait_until 5 eval "ls -l /proc/$waiting/fd 2>/dev/null | grep -q /tmp/lark.pid" ||
  fail "the launcher did not open the pid file"
rm /tmp/lark.pid
printf '%s\n' "$pid" >/tmp/lark.pid
echo >"$T/gate"
wait $holder
wait $waiting
expect "$(cat "$T/waiting.out")" "$pid" "the waiter hands over to the instance the new file names"
expect_text "$T/waiting.err" ""
wait_lines call 4
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [b]" "hand-over after the file was replaced"
expect_text /tmp/lark.pid "$pid
"
expect "$(lines start)" 1 "one instance after the file was replaced"
kill "$pid"
finish
