# Planted pid and arg files (links, fifos, files of another user) are refused
# on both sides, never followed or truncated; the receiver reports what it
# could not read and always ends what it read.
# Usage: refusal.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark
printf 'keep\n' >"$T/victim"

refused() {
  printf 'soloexec: %s: refusing %s: not a regular file owned by this user\n' "$1" "$2"
}

plant() { # plant link|fifo|foreign PATH
  rm -f "$2"
  case $1 in
  link) ln -s "$T/victim" "$2" ;;
  fifo) mkfifo "$2" ;;
  foreign) printf '1234\n' >"$2" && chown nobody "$2" ;;
  esac
}

# Launcher side, pid file: refused before anything is started, and the
# launch is a failure.
while read -r kind errtext; do
  plant $kind /tmp/lark.pid
  SOLOEXEC_PROBE_SEND=rerun_or_run timeout 10 "$PROBE" "$L" >"$T/out" 2>"$T/err.$kind"
  expect "$(cat "$T/out")" "-1 $errtext" "rerun_or_run over a planted pid file ($kind)"
  expect_text "$T/err.$kind" "$(refused rerun /tmp/lark.pid)
"
done <<'CASES'
link Too many levels of symbolic links
fifo Operation not permitted
foreign Operation not permitted
CASES
expect "$(cat "$T/victim")" keep "a planted link was followed"
expect "$(cat /tmp/lark.pid)" 1234 "a foreign pid file was changed"
expect "$(lines start)" 0 "a child started over a refused pid file"

# Launcher side, arg file of a running instance.
rm -f /tmp/lark.pid
SOLOEXEC_PROBE_SEND=rerun_or_run "$PROBE" "$L" >"$T/out" 2>>"$T/inst.err"
pid=$(cat "$T/out")
wait_lines call 1
while read -r kind errtext; do
  for op in rerun rerun_or_run; do
    plant "$kind" /tmp/lark.arg
    send $op "$L" x
    expect "$out" "-1 $errtext" "$op onto a planted arg file ($kind)"
    expect_text "$T/err" "$(refused rearg_process /tmp/lark.arg)
"
  done
done <<'CASES'
link Too many levels of symbolic links
fifo No such device or address
foreign Operation not permitted
CASES
expect "$(cat "$T/victim")" keep "the arg file link was followed"
expect "$(cat /tmp/lark.arg)" 1234 "a foreign arg file was changed"
expect "$(lines call)" 1 "a refused hand-over reached the callback"
expect "$(lines start)" 1 "a refused arg file started a second instance"
expect_text /tmp/lark.pid "$pid
"

# Receiver side: what SIGUSR1 finds in place of the arg file.
{ printf '%s\0' "$L" planted; printf '\0'; } >"$T/block"
msgs=0
while read -r kind message; do
  case $kind in
  link) rm -f /tmp/lark.arg && ln -s "$T/block" /tmp/lark.arg ;;
  fifo | foreign) plant "$kind" /tmp/lark.arg ;;
  missing) rm -f /tmp/lark.arg ;;
  empty) rm -f /tmp/lark.arg && : >/tmp/lark.arg ;;
  esac
  kill -USR1 "$pid"
  msgs=$((msgs + 1))
  wait_until 5 eval "[ \$(wc -l <'$T/inst.err') -ge $msgs ]" || fail "no message for $kind"
  if [ "$message" = refused ]; then
    message=$(refused soloexec_signal_handler /tmp/lark.arg)
  fi
  expect "$(tail -n 1 "$T/inst.err")" "$message" "receiver, arg file $kind"
done <<'CASES'
link refused
fifo refused
foreign refused
missing soloexec: soloexec_signal_handler: fopen /tmp/lark.arg: No such file or directory
empty soloexec: soloexec_signal_handler: fread /tmp/lark.arg: Success
CASES
expect "$(lines call)" 1 "the callback ran for an arg file it could not use"

# Blocks written by something else: never more than 99 words, and what was
# read is ended even without its NULs.
rm -f /tmp/lark.arg
for i in $(seq 0 149); do printf 'w%d\0' "$i"; done >/tmp/lark.arg
kill -USR1 "$pid"
wait_lines call 2
expect "$(last call | sed 's/ usr1.*\[w\([0-9]*\)\]$/ last=w\1/')" \
  "call pid=$pid argc=99 last=w98" "150 words read as 99"
head -c 5000 /dev/zero | tr '\0' a >/tmp/lark.arg
kill -USR1 "$pid"
wait_lines call 3
expect "$(last call)" "call pid=$pid argc=1 usr1=free depth=1 [$(head -c 4096 /dev/zero | tr '\0' a)]" \
  "4096 bytes without NUL read as one word"
expect "$(wc -l <"$T/inst.err")" "$msgs" "no other message from the receiver"

# While the main loop is busy, 16 hand-overs wait and the arg file is read
# once more when a slot frees; signals beyond that are dropped and counted,
# and the queue works again afterwards.
send rerun "$L" --long-sleep
wait_lines call 4
{ printf '%s\0' "$L" flood; printf '\0'; } >/tmp/lark.arg
for i in $(seq 40); do
  kill -USR1 "$pid"
  sleep 0.01
done
wait_lines call 21
# Callbacks come in order: one more for the flood would come before this.
send rerun "$L" after
wait_lines call 22
expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$L] [after]" "queue after overflow"
expect "$(lines call)" 22 "hand-overs kept while the loop was busy, and the one after"
expect "$(grep -c '\[flood\]$' "$T/log")" 17 "queued hand-overs"
grep -Eq '^soloexec: soloexec_signal_handler: [0-9]+ hand-overs dropped$' "$T/inst.err" ||
  fail "no message for dropped hand-overs: $(tail -n 1 "$T/inst.err")"
kill "$pid"
finish
