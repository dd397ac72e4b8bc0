# soloexec end to end: usage and error exits with their exact messages, a
# start, a hand-over to the running instance, command lines it refuses to
# hand over, --rerun, the lock, and a program that takes no command lines.
# Usage: tool.sh SOLOEXEC PROBE
source "$(dirname "$0")/../../../libsoloexec/tests/lib.sh"
TOOL=$1
PROBE=$2

cp "$PROBE" "$T/lark"
L=$T/lark
printf '#!/bin/sh\n' >"$T/plain"
chmod 644 "$T/plain"

# tool ARG...: $rc is the exit status, $T/err standard error.
tool() {
  : >"$T/err"
  "$TOOL" "$@" >"$T/out" 2>>"$T/err"
  rc=$?
}

# Arguments | exit status | standard error (one line; empty for none).
while IFS='|' read -r args want_rc want_err; do
  # shellcheck disable=SC2086
  eval "tool $args"
  expect "$rc" "$want_rc" "exit status of [soloexec $args]"
  if [ -n "$want_err" ]; then
    expect_text "$T/err" "$(eval "printf '%s' \"$want_err\"")
"
  else
    expect_text "$T/err" ""
  fi
done <<'CASES'
|1|Usage: soloexec [--rerun] COMMAND [ARG]...
--rerun|1|soloexec: --rerun: No such file or directory
--RERUN|1|soloexec: --RERUN: No such file or directory
$T/missing|1|soloexec: $T/missing: No such file or directory
$T/missing a b|1|soloexec: $T/missing: No such file or directory
--rerun $T/missing|1|soloexec: $T/missing: No such file or directory
$T/plain/x|1|soloexec: $T/plain/x: Not a directory
--rerun $L|1|soloexec: $L: No such file or directory
--rerun $L a|1|soloexec: $L: No such file or directory
CASES
[ -e /tmp/lark.pid ] && fail "--rerun started a program"

# A pid file planted by someone else: nothing starts, and the tool says so.
ln -s "$T/plain" /tmp/lark.pid
tool "$L" a
expect "$rc" 1 "a start over a refused pid file"
expect_text "$T/err" "soloexec: rerun: refusing /tmp/lark.pid: not a regular file owned by this user
soloexec: $L: Too many levels of symbolic links
"
rm /tmp/lark.pid

# --rerun to a pid file whose process runs another program: the stale file
# goes, and the report gives a reason, not "Success".
start_sleeper 30
other=$sleeper
printf '%s\n' "$other" >/tmp/lark.pid
tool --rerun "$L" a
expect "$rc" 1 "--rerun to a pid of another program"
expect_text "$T/err" "soloexec: sleep != lark
soloexec: $L: No such process
"
[ -e /tmp/lark.pid ] && fail "pid file of another program kept"
kill $other

# A start, then a hand-over from the tool: same pid, argc 3.
tool "$L"
expect "$rc" 0 "start"
wait_lines call 1
pid=$(cat /tmp/lark.pid)
expect "$(last start | cut -d' ' -f2)" "pid=$pid" "started instance"
tool "$L" a b
expect "$rc" 0 "hand-over"
expect "$(cat "$T/err")" "" "hand-over stderr"
wait_lines call 2
expect "$(last call)" "call pid=$pid argc=3 usr1=free depth=1 [$L] [a] [b]" \
  "soloexec PROGRAM a b reaches the running instance"
expect_block /tmp/lark.arg "$L" a b

# A command line the arg file cannot carry whole (an empty word would end
# it there) is refused, not handed over cut.
tool "$L" --find out ""
expect "$rc" 1 "a hand-over with an empty word"
expect_text "$T/err" "soloexec: rearg_process: /tmp/lark.arg: argument 3 is empty, and a block ends at an empty word
soloexec: $L: Invalid argument
"
expect_block /tmp/lark.arg "$L" a b

# An instance whose /proc/<pid>/status cannot be read: the tool cannot tell
# whether it takes command lines, says so and fails.
: >"$T/status.empty"
mount --bind "$T/status.empty" "/proc/$pid/status" || fatal "cannot mount over /proc/$pid/status"
tool "$L" x
umount "/proc/$pid/status"
expect "$rc" 1 "a hand-over to an instance whose status is unreadable"
expect_text "$T/err" "soloexec: rearg_process: cannot tell whether $L (pid $pid) takes command lines: /proc/$pid/status: No data available
soloexec: $L: No data available
"
expect_block /tmp/lark.arg "$L" a b

n=2
for first in --rerun --ReRun; do
  tool $first "$L" c
  expect "$rc" 0 "$first to the running instance"
  n=$((n + 1))
  wait_lines call $n
  expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [c]" "$first hand-over"
done

# A relative command is looked up in the current directory, unchanged.
(cd "$T" && "$TOOL" lark rel 2>"$T/err")
expect "$?" 0 "relative command"
wait_lines call 5
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [lark] [rel]" "relative command"

# --rerun without arguments does not wait for a busy lock: exit 0 at once.
mkfifo "$T/gate"
flock -o /tmp/lark.pid cat "$T/gate" >/dev/null &
holder=$!
wait_until 5 eval '! flock -n /tmp/lark.pid true' || fail "lock not taken"
: >"$T/err"
timeout 10 "$TOOL" --rerun "$L" 2>"$T/err"
expect "$?" 0 "--rerun while another launcher holds the lock"
timeout 10 "$TOOL" "$L" 2>>"$T/err"
expect "$?" 0 "a start while another launcher holds the lock"
expect_text "$T/err" ""
echo >"$T/gate"
wait $holder
expect "$(lines call)" 5 "dropped starts reached the instance"

# A program that cannot be executed: the tool has already succeeded; the
# child's message follows, and its pid file is found stale afterwards.
tool "$T/plain"
expect "$rc" 0 "a start whose exec fails"
wait_until 5 test -s "$T/err" || fail "no message from the failed child"
expect_text "$T/err" "soloexec: execonev execv $T/plain : Permission denied
"
child=$(cat /tmp/plain.pid)
wait_until 5 test ! -e "/proc/$child" || fail "failed child $child not gone"
tool --rerun "$T/plain"
expect "$rc" 1 "--rerun to a program that never came up"
expect_text "$T/err" "soloexec: /proc/$child/exe doesn't exist
soloexec: couldn't get basename from /proc/$child/exe
soloexec: $T/plain: No such file or directory
"
[ -e /tmp/plain.pid ] && fail "stale pid file kept"

tool --rerun "$L" --quit
wait_until 5 test ! -e "/proc/$pid/exe" || fail "instance did not quit"

# A program with a SIGUSR1 handler of its own, reading the arg file itself,
# gets the tool's hand-overs.
cp "$PROBE" "$T/finch"
SOLOEXEC_PROBE_OWN=1 tool "$T/finch"
expect "$rc" 0 "start of a program with its own handler"
wait_until 5 test -s /tmp/finch.pid || fail "no /tmp/finch.pid"
finch=$(cat /tmp/finch.pid)
n=$(lines call)
for w in x y; do
  tool "$T/finch" "$w"
  expect "$rc" 0 "hand-over [$w] to a program with its own handler"
  expect_text "$T/err" ""
  n=$((n + 1))
  wait_lines call $n
  expect "$(last call)" "call pid=$finch argc=2 usr1=free depth=1 [$T/finch] [$w]" "own handler got [$w]"
done
tool --rerun "$T/finch" --quit
wait_until 5 test ! -e "/proc/$finch/exe" || fail "finch did not quit"

# A program that never catches SIGUSR1 takes no command lines: the tool
# says so and fails, and the program runs on (the first hand-over waits
# while it is young).
cp "$(command -v sleep)" "$T/nap"
tool "$T/nap" 60
expect "$rc" 0 "start of a program without a SIGUSR1 handler"
nap=$(cat /tmp/nap.pid)
for args in "$T/nap x" "--rerun $T/nap" "$T/nap"; do
  # shellcheck disable=SC2086
  tool $args
  expect "$rc" 1 "soloexec $args to a program that takes no command lines"
  expect_text "$T/err" "soloexec: rearg_process: $T/nap runs (pid $nap) and takes no command lines
soloexec: $T/nap: Operation not supported
"
done
expect "$(basename "$(readlink "/proc/$nap/exe")")" nap "nap runs on"
check "no arg file for nap" test ! -e /tmp/nap.arg
kill "$nap"

# A started script and the programs it runs have the tool's own signal
# mask: here none blocked.
printf '#!/bin/sh\ngrep SigBlk /proc/self/status >"$1"\n' >"$T/kid"
chmod 755 "$T/kid"
expect "$(grep SigBlk /proc/self/status)" "SigBlk:	0000000000000000" "the driver blocks nothing"
tool "$T/kid" "$T/kid.mask"
expect "$rc" 0 "start of a script"
wait_until 5 test -s "$T/kid.mask" || fail "the script's child wrote nothing"
expect "$(cat "$T/kid.mask")" "SigBlk:	0000000000000000" "a started script's child blocks nothing"
finish
