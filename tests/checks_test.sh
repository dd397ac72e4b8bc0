#!/bin/bash
# The checks of tests/checks.sh, run in small drivers of their own: what
# each prints and counts, the exit status of finish and fatal, and the
# folders and exit commands at the end.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
work_dir

# driver BODY: runs BODY as a driver that sourced checks.sh; $out and $rc
# are what it printed and its status.
driver() {
  printf 'source %q\n%s\n' "$here/checks.sh" "$1" >"$work/driver.sh"
  out=$(cd "$work" && TMPDIR="$work/t mp" bash "$work/driver.sh" 2>&1)
  rc=$?
}
mkdir "$work/t mp"

driver 'ok first; expect a a same; check true true; finish'
expect "$rc" 0 "all passed: status"
expect "$out" "$(printf 'ok: first\nok: same\nok: true\n3 passed, 0 failed')" "all passed: output"

driver 'expect a b differ
check false false
ok after
finish'
expect "$rc" 1 "failures: status"
expect "$out" "$(printf 'FAIL (line 2): differ: expected [b], got [a]\nFAIL (line 3): false\nok: after\n1 passed, 2 failed')" \
  "failures: output with the driver's lines"

driver 'f() { fail "deep"; }
g() { f; }
g
finish'
expect "$out" "$(printf 'FAIL (line 4): deep\n0 passed, 1 failed')" "nested fail names the driver's line"

driver 'fatal stop; ok never'
expect "$rc" 1 "fatal: status"
expect "$out" "$(printf 'FAIL (line 2): stop\n0 passed, 1 failed')" "fatal: finishes at once"

# wait_until: a quoted command is taken anew each time; a command with
# words runs as it is; a timeout returns 1, not before its seconds.
driver 'n=0
( sleep 0.3; touch flag ) &
wait_until 3 "test -e flag" && ok appeared
wait_until 1 test -e flag && ok words
start=$EPOCHREALTIME
wait_until 1 false || ok "timed out"
awk -v a="$start" -v b="$EPOCHREALTIME" "BEGIN { exit !(b - a >= 1) }" && ok "not before its time"
finish'
expect "$out" "$(printf 'ok: appeared\nok: words\nok: timed out\nok: not before its time\n4 passed, 0 failed')" "wait_until"

# work_dir and temp_home go at exit, after the commands of at_exit (the
# latest first), and a driver's exit status stays its own.
driver 'work_dir; temp_home
echo "$work" >dirs; echo "$HOME" >>dirs
at_exit "echo first"
at_exit "echo second; test -d \"$work\" && echo work-still-there"
exit 3'
expect "$rc" 3 "exit status kept through at_exit"
expect "$out" "$(printf 'second\nwork-still-there\nfirst')" "at_exit order"
gone=0
while read -r d; do
  case $d in "$work/t mp"/driver.*) [ -e "$d" ] || gone=$((gone + 1)) ;; esac
done <"$work/dirs"
expect "$gone" 2 "work and home folders made in TMPDIR and removed"

# path_command: the command and its words whole, spaces and quotes in
# them and in the folder too, started by name from a line split at spaces.
mkdir "$work/t mp/a b"
printf 'print("[%%s]" %% "][".join(__import__("sys").argv[1:]))\n' >"$work/t mp/a b/show.py"
driver 'work_dir; path_command show python3 "$TMPDIR/a b/show.py" "it'"'"'s one"
sh -c "show c d"'
expect "$out" "[it's one][c][d]" "path_command: words kept, found on PATH"
finish
