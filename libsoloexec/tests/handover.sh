# First start, hand-overs to the running instance and the limits of a block.
# Usage: handover.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark

# First start: the child writes its pid file and gets its own arguments.
send rerun_or_run "$L" one
pid=$out
expect "$(cat "$T/err")" "" "first start stderr"
wait_lines call 1
expect "$(grep ^start "$T/log")" "start pid=$pid sigchld=ignored mask=USR2 fds=" \
  "a started program gets the launcher's SIGCHLD and signal mask"
expect "$(last leaked)" "leaked=" "registration leaves no inheritable descriptor"
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [one]" "first call"
printf '%s\n' "$pid" >"$T/pid.expect"
cmp -s "$T/pid.expect" /tmp/lark.pid || fail "pid file: $(od -c /tmp/lark.pid)"

# Hand-overs: same pid, exact block, callback outside the handler, in order.
while read -r n words; do
  # shellcheck disable=SC2086
  send rerun_or_run "$L" $words
  expect "$out" "$pid" "hand-over of [$words] gives the instance's pid"
  expect "$(cat "$T/err")" "" "hand-over stderr"
  wait_lines call "$n"
  # shellcheck disable=SC2086
  expect_block /tmp/lark.arg "$L" $words
  line="call pid=$pid argc=$(($(wc -w <<<"$words") + 1)) usr1=free depth=1 [$L]"
  for w in $words; do line+=" [$w]"; done
  expect "$(last call)" "$line" "callback of [$words]"
done <<'CASES'
2 a b
3 
4 x y z --not-an-option
CASES

# rerun without arguments uses the non-waiting lock and still hands over.
send rerun "$L"
expect "$out" "$pid" "rerun without arguments"
wait_lines call 5
expect "$(last call)" "call pid=$pid argc=1 usr1=free depth=1 [$L]" "argc 1"

# An empty word would end the block where it stands and cut the command
# line: the sender refuses it, writes nothing, sends nothing, starts
# nothing.
cp /tmp/lark.arg "$T/arg.before"
while read -r op n words; do
  eval "send $op \"\$L\" $words"
  expect "$out" "-1 Invalid argument" "$op $L $words"
  expect_text "$T/err" "soloexec: rearg_process: /tmp/lark.arg: argument $n is empty, and a block ends at an empty word
"
done <<'CASES'
rerun 2 x "" y
rerun_or_run 3 --find out ""
rerun_or_run 1 ""
CASES
cmp -s "$T/arg.before" /tmp/lark.arg || fail "a refused empty word changed the arg file"
expect "$(instances lark)" 1 "an empty word started a second instance"
# A block with an empty word written by another sender ends there.
{ printf '%s\0' "$L" x "" y; printf '\0'; } >/tmp/lark.arg
kill -USR1 "$pid"
wait_lines call 6
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [x]" "empty word ends"
expect "$(lines call)" 6 "no callback for a refused empty word"

# A stray SIGUSR1 repeats the last block.
kill -USR1 "$pid"
wait_lines call 7
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [x]" "stray signal"

# Hand-overs that come while the callback is busy wait their turn, in order,
# and never run inside another call.
send rerun "$L" --sleep
for n in 1 2 3; do
  send rerun "$L" "n$n"
  expect "$out" "$pid" "hand-over n$n during a busy callback"
done
wait_lines call 11
expect "$(grep ^call "$T/log" | tail -n 4 | sed 's/.*depth=//')" \
  "$(printf '1 [%s] [--sleep]\n1 [%s] [n1]\n1 [%s] [n2]\n1 [%s] [n3]' "$L" "$L" "$L" "$L")" \
  "queued hand-overs keep their order"

# 99 words pass; 100 words or 4097 bytes are refused, nothing is written and
# no second instance is started.
words99=()
for i in $(seq 2 99); do words99+=("w$i"); done
send rerun_or_run "$L" "${words99[@]}"
expect "$out" "$pid" "99 words"
wait_lines call 12
expect "$(last call | sed 's/ depth.*//')" "call pid=$pid argc=99 usr1=free" "99 words arrive"
cp /tmp/lark.arg "$T/arg.before"
send rerun_or_run "$L" "${words99[@]}" w100
expect "$out" "-1 Argument list too long" "100 words refused"
expect_text "$T/err" "soloexec: rearg_process: /tmp/lark.arg: 100 words, at most 99
"
fill=$((4096 - ${#L} - 1 - 2))
big=$(head -c "$fill" /dev/zero | tr '\0' b)
send rerun_or_run "$L" "$big"
expect "$out" "$pid" "a block of exactly 4096 bytes"
wait_lines call 13
expect "$(stat -c %s /tmp/lark.arg)" 4096 "arg file size"
cp /tmp/lark.arg "$T/arg.before"
send rerun_or_run "$L" "${big}b"
expect "$out" "-1 Argument list too long" "4097 bytes refused"
expect_text "$T/err" "soloexec: rearg_process: /tmp/lark.arg: 4097 bytes, at most 4096
"
cmp -s "$T/arg.before" /tmp/lark.arg || fail "a refused block changed the arg file"
expect "$(instances lark)" 1 "no second instance"
expect_text /tmp/lark.pid "$pid
"
# Callbacks come in order: one for a refused block would come before this.
send rerun "$L" after-refused
wait_lines call 14
expect "$(grep ^call "$T/log" | tail -n 2 | sed 's/.*depth=1 \[[^]]*\] //; s/^\(\[b\{8\}\).*/\1/')" \
  "[bbbbbbbb
[after-refused]" "no callback for refused blocks"
expect "$(lines start)" 1 "one start line"

# rerun of a program that never ran gives -1 with the pid file's errno.
cp "$PROBE" "$T/wren"
send rerun "$T/wren" a
expect "$out" "-1 No such file or directory" "rerun of a program not running"
expect "$(cat "$T/err")" "" "rerun of a program not running is silent"
[ -e /tmp/wren.pid ] && fail "rerun started something"

# A callback that launches another program: that child inherits nothing of
# the library (pipe, pid file, a blocked SIGUSR1), only the instance's own
# signal state.
send rerun "$L" --launch "$T/wren"
wait_until 5 grep -q '^launched' "$T/log" || fail "no launch from the callback"
wait_until 5 grep -q "^start pid=$(cat /tmp/wren.pid 2>/dev/null) " "$T/log" ||
  fail "wren did not start"
expect "$(grep ^start "$T/log" | tail -n 1 | sed 's/^start pid=[0-9]* //')" \
  "sigchld=ignored mask=USR2 fds=" "child launched by an instance"
wpid=$(cat /tmp/wren.pid)
expect "$(last launched)" "launched $wpid" "rerun_or_run from a callback gives the pid"

send rerun "$L" --quit
send rerun "$T/wren" --quit
wait_until 5 test ! -e "/proc/$pid/exe" || fail "instance did not quit"
finish
