#!/bin/bash
# An x11 GoogleTest test refuses every display but the Xvfb that
# xvfb-run.sh starts for it (the guard of tests/support/x11_guard.cpp): no
# display, a remote one, and an Xvfb that some other process started (as
# another test's would be) end the run before its first test.
# Usage: display_guard_test.sh TEST_BINARY XVFB_RUN_SCRIPT GTEST_FILTER
set -u
source "$(dirname "$0")/checks.sh" || exit 1
bin=$1 xvfb_run=$2 filter=$3
work_dir

refused() { # $1: what; the rest: the command
  local what=$1 rc
  shift
  "$@" >"$work/out" 2>"$work/err"
  rc=$?
  expect "$rc" 2 "$what: exit status"
  check "$what: refusal message" grep -q "refusing to run" "$work/err"
  check "$what: no test ran" eval '! grep -q "^\[ RUN" "$work/out"'
}

refused "no display" env -u DISPLAY "$bin" --gtest_filter="$filter"
refused "remote display" env DISPLAY=localhost:0 "$bin" --gtest_filter="$filter"

# an Xvfb whose parent is a sibling of the test, not an ancestor
mkfifo "$work/fifo"
(
  Xvfb -displayfd 3 -screen 0 160x240x24 -nolisten tcp 3>"$work/fifo" 2>/dev/null &
  echo $! >"$work/xpid"
  wait
) &
holder=$!
at_exit "kill \$(cat '$work/xpid' 2>/dev/null) 2>/dev/null; wait $holder 2>/dev/null"
read -r -t 20 num <"$work/fifo" || fatal "foreign Xvfb did not start"
refused "foreign Xvfb" env DISPLAY=":$num" "$bin" --gtest_filter="$filter"

# the display the tests are meant for
if bash "$xvfb_run" "$bin" --gtest_filter="$filter" >"$work/out" 2>&1; then
  ok "private Xvfb accepted"
else
  fail "private Xvfb refused: $(cat "$work/out")"
fi
check "private Xvfb: a test passed" grep -q "^\[  PASSED" "$work/out"
finish
