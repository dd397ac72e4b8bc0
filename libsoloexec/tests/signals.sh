# Programs that do not register: one with a SIGUSR1 handler of its own gets
# every hand-over, also one that comes before it catches the signal; one
# that never catches it gets none and runs on, and so does one whose
# /proc/<pid>/status cannot be read.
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

# A program that never catches SIGUSR1 takes no command lines: after the
# wait for the young instance, every hand-over fails with a message, sends
# nothing, writes no arg file, starts nothing, and the program runs on.
cp "$(command -v sleep)" "$T/nap"
send rerun_or_run "$T/nap" 60
nap=$out
expect "$(basename "$(readlink "/proc/$nap/exe")")" nap "nap started"
refused_text="soloexec: rearg_process: $T/nap runs (pid $nap) and takes no command lines"
# untouched: nap runs, and no SIGUSR1 waits for it (kill() marks it pending
# at once; delivered, it would have ended nap and its exe link with it).
untouched() {
  [ "$(basename "$(readlink "/proc/$nap/exe")")" = nap ] || return 1
  local pending
  pending=$(sed -n 's/^\(Shd\|Sig\)Pnd:\t//p' "/proc/$nap/status" | tr '\n' ' ')
  for mask in $pending; do (((0x$mask >> 9) & 1)) && return 1; done
  return 0
}
begin=$(date +%s%N)
send rerun "$T/nap" young
waited=$((($(date +%s%N) - begin) / 1000000))
expect "$out" "-1 Operation not supported" "hand-over to a young nap"
expect_text "$T/err" "$refused_text
"
[ "$waited" -ge 4000 ] && ok "the hand-over waited for the young nap (${waited} ms)" ||
  fail "the hand-over to a young nap came after ${waited} ms"
while read -r op words; do
  # shellcheck disable=SC2086
  send "$op" "$T/nap" $words
  expect "$out" "-1 Operation not supported" "$op [$words] to nap"
  expect_text "$T/err" "$refused_text
"
  check "$op [$words] left nap running, unsignalled" untouched
done <<'CASES'
rerun x
rerun
rerun_or_run x y
rerun_or_run
CASES
check "no arg file for nap" test ! -e /tmp/nap.arg
expect_text /tmp/nap.pid "$nap
"
expect "$(instances nap)" 1 "nap instances after the refused hand-overs"
kill "$nap"

# An instance whose /proc/<pid>/status cannot be read may or may not take
# command lines: it is sent nothing either, and the sender says that it
# cannot tell, with the reason of the failed read. A registered program
# stands for one that would have taken them.
cp "$PROBE" "$T/robin"
send rerun_or_run "$T/robin"
robin=$out
wait_lines "call pid=$robin" 1
: >"$T/status.empty"
: >"$T/status.locked"
chmod 000 "$T/status.locked"
# Root reads a file of mode 000: that sender runs without the capabilities
# that let it.
# shellcheck disable=SC2054
no_dac=(setpriv --inh-caps=-dac_override,-dac_read_search
  --bounding-set=-dac_override,-dac_read_search)
while read -r file as errtext; do
  mount --bind "$T/$file" "/proc/$robin/status" || fatal "cannot mount over /proc/$robin/status"
  for op in rerun rerun_or_run; do
    : >"$T/err"
    if [ "$as" = no-dac ]; then
      out=$(SOLOEXEC_PROBE_SEND=$op "${no_dac[@]}" "$PROBE" "$T/robin" x 2>"$T/err")
    else
      send "$op" "$T/robin" x
    fi
    expect "$out" "-1 $errtext" "$op to robin, status $file"
    expect_text "$T/err" "soloexec: rearg_process: cannot tell whether $T/robin (pid $robin) takes command lines: /proc/$robin/status: $errtext
"
  done
  umount "/proc/$robin/status"
done <<'CASES'
status.empty root No data available
status.locked no-dac Permission denied
CASES
check "no arg file for robin" test ! -e /tmp/robin.arg
expect "$(instances robin)" 1 "robin instances after the hand-overs it could not be told about"
# With its status readable again it takes the next one, and only that.
send rerun "$T/robin" after
expect "$out" "$robin" "hand-over to robin with its status readable"
wait_lines "call pid=$robin" 2
expect "$(grep "^call pid=$robin" "$T/log" | sed 's/.*depth=1 //')" "[$T/robin]
[$T/robin] [after]" "robin got its own arguments and the last hand-over only"
send rerun "$T/robin" --quit
finish
