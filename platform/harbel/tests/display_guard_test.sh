#!/bin/bash
# The widget tests refuse every display but the Xvfb that xvfb-run.sh
# starts for them: no display, and an Xvfb that some other process started
# (as another test's would be), end the run before its first test.
# Usage: display_guard_test.sh TEST_BINARY XVFB_RUN_SCRIPT GTEST_FILTER
set -u
bin=$1 xvfb_run=$2 filter=$3
work=$(mktemp -d /tmp/display-guard.XXXXXX)
xpid=
holder=
cleanup() {
  [ -z "$xpid" ] && [ -s "$work/xpid" ] && xpid=$(cat "$work/xpid")
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  [ -n "$holder" ] && wait "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

refused() {  # $1: what; the rest: the command
  local what=$1; shift
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  [ "$rc" -eq 2 ] || fail "$what: exit status $rc, not 2: $(cat "$work/err")"
  grep -q "refusing to run" "$work/err" || fail "$what: no refusal message"
  ! grep -q "^\[ RUN" "$work/out" || fail "$what: a test ran"
  echo "ok: $what"
}

refused "no display" env -u DISPLAY "$bin" --gtest_filter="$filter"
refused "remote display" env DISPLAY=localhost:0 "$bin" --gtest_filter="$filter"

# an Xvfb whose parent is a sibling of the test, not an ancestor
mkfifo "$work/fifo"
( Xvfb -displayfd 3 -screen 0 160x240x24 -nolisten tcp 3>"$work/fifo" 2>/dev/null &
  echo $! >"$work/xpid"; wait ) &
holder=$!
read -r -t 20 num <"$work/fifo" || fail "foreign Xvfb did not start"
xpid=$(cat "$work/xpid")
refused "foreign Xvfb" env DISPLAY=":$num" "$bin" --gtest_filter="$filter"

# the display the tests are meant for
bash "$xvfb_run" "$bin" --gtest_filter="$filter" >"$work/out" 2>&1 ||
  fail "private Xvfb refused: $(cat "$work/out")"
grep -q "^\[  PASSED" "$work/out" || fail "private Xvfb: no test passed"
echo "ok: private Xvfb"
