# Many launchers at once: exactly one instance runs and every command line
# reaches it once, also when hand-overs come before it has registered.
# Usage: race.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark

# launch_all OP FIRST LAST: launchers OP "$L" wFIRST ... wLAST, all at once;
# each one's result goes to $T/res.N.
launch_all() {
  local op=$1 i
  mkfifo "$T/go"
  for i in $(seq "$2" "$3"); do
    (read -r _ <"$T/go"
      SOLOEXEC_PROBE_SEND=$op exec "$PROBE" "$L" "w$i") >"$T/res.$i" 2>>"$T/race.err" &
  done
  sleep 0.2
  # Every reader of the fifo is let go by the one write.
  exec 8<>"$T/go"
  echo >&8
  exec 8>&-
  wait
  rm "$T/go"
}

# results FIRST LAST: the distinct results of those launchers.
results() { for i in $(seq "$1" "$2"); do cat "$T/res.$i"; done | sort -u; }

# each_once FIRST LAST: every word wFIRST..wLAST is in exactly one call.
each_once() {
  local i n bad=
  for i in $(seq "$1" "$2"); do
    n=$(grep -c "^call .* \[w$i\]$" "$T/log")
    [ "$n" -eq 1 ] || bad+=" w$i:$n"
  done
  expect "$bad" "" "words not received exactly once"
}

# 40 starts of a program that does not run yet; it takes 50 ms before it
# registers, so hand-overs arrive while it starts up.
export SOLOEXEC_PROBE_DELAY_MS=50
launch_all rerun_or_run 1 40
expect "$(instances lark)" 1 "instances started by 40 launchers"
# Callbacks come in order: every call of the 40 comes before this one's.
send rerun "$L" end40
wait_lines call 41
expect "$(last call | sed 's/.* //')" "[end40]" "the last call after 40 launchers"
expect "$(lines start)" 1 "start lines of 40 launchers"
pid=$(cat /tmp/lark.pid)
expect "$(results 1 40)" "$pid" "every launcher gives the instance's pid"
expect_text "$T/race.err" ""
each_once 1 40

# 20 more at once, to the instance that runs.
launch_all rerun 41 60
send rerun "$L" end60
wait_lines call 62
expect "$(last call | sed 's/.* //')" "[end60]" "the last call after 20 more launchers"
expect "$(results 41 60)" "$pid" "20 hand-overs at once"
expect "$(lines call)" 62 "calls for 60 command lines and two marks"
each_once 41 60
expect "$(instances lark)" 1 "instances after 60 command lines"
expect "$(lines start)" 1 "start lines after 60 command lines"
send rerun "$L" --quit
wait_until 5 test ! -e "/proc/$pid/exe" || fail "instance did not quit"

# A hand-over right after the start, long before the program registers:
# it waits for the registration and never ends the program.
cp "$PROBE" "$T/wren"
: >"$T/log"
SOLOEXEC_PROBE_DELAY_MS=500 SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$T/wren" first >"$T/w1" 2>&1
SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$T/wren" second >"$T/w2" 2>&1
wpid=$(cat "$T/w1")
expect "$(cat "$T/w2")" "$wpid" "the early hand-over went to the new instance"
wait_lines call 2
expect "$(grep ^call "$T/log" | sed 's/.*depth=1 //')" "[$T/wren] [first]
[$T/wren] [second]" "own arguments, then the early hand-over"
kill -0 "$wpid" 2>/dev/null || fail "the early hand-over ended the program"
send rerun "$T/wren" --quit
finish
