# The checks of every shell test driver: sourced by bash, never run.
#
#   source "$(dirname "$0")/../../tests/checks.sh" || exit 1   # path from the driver
#   work_dir                     # $work: a fresh folder, removed at exit
#   temp_home                    # $HOME: a fresh folder, removed at exit
#   prog --version >"$work/out"
#   expect "$(cat "$work/out")" "prog 1.0" "version line"
#   check "pid file written" test -s /tmp/prog.pid
#   wait_until 5 'grep -q ready "$work/log"' || fail "never ready"
#   finish                       # "N passed, N failed"; exit 1 on a failure
#
# Every check counts once, as passed or failed, and a failure never stops
# the driver (a later check often tells why), so finish's line says how
# much of the behaviour holds. Use fatal where going on makes no sense.
#
# ok WHAT / fail WHAT           count a pass ("ok: WHAT") or a failure
#                               ("FAIL (line N): WHAT", N the driver's line)
# check WHAT COMMAND...         runs COMMAND: ok when it succeeds, else fail
# expect ACTUAL EXPECTED WHAT   ok when the two strings are equal, else fail
#                               showing both
# wait_until SECONDS COMMAND... polls COMMAND every 50 ms; returns 0 once it
#                               succeeds, 1 after SECONDS * 20 polls (longer
#                               than SECONDS on a loaded machine, on purpose:
#                               a slow machine is no failure). A single word is
#                               run with eval, so the $(...) of a quoted
#                               command are taken anew each time. Counts
#                               nothing: follow it with || fail.
# fatal WHAT                    fail, then finish at once
# at_exit COMMAND               runs COMMAND (eval) when the driver exits,
#                               the latest first; drivers use this instead
#                               of a trap of their own, which would replace
#                               the removal of $work and $HOME
# work_dir, temp_home           a fresh folder under ${TMPDIR:-/tmp} in
#                               $work, or exported as HOME, removed at exit
# path_command NAME COMMAND...  after work_dir: writes $work/bin/NAME, which
#                               runs COMMAND with its own arguments after
#                               it, and puts $work/bin first on PATH; a
#                               command line that is split at every space
#                               (socat's EXEC) starts it by NAME, whatever
#                               spaces the paths in COMMAND hold
# finish                        prints "N passed, N failed" and exits 0 when
#                               nothing failed, 1 otherwise

checks_passed=0
checks_failed=0
checks_exit=()

ok() {
  echo "ok: $*"
  checks_passed=$((checks_passed + 1))
}

fail() {
  # the line of the driver's own call, however deep the helpers nest
  local line=${BASH_LINENO[${#BASH_LINENO[@]} - 2]}
  echo "FAIL (line $line): $*"
  checks_failed=$((checks_failed + 1))
}

check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

expect() {
  if [ "$1" == "$2" ]; then ok "$3"; else fail "$3: expected [$2], got [$1]"; fi
}

wait_until() {
  local n=$(($1 * 20))
  shift
  while :; do
    if [ $# = 1 ]; then
      eval "$1" >/dev/null 2>&1 && return 0
    else
      "$@" >/dev/null 2>&1 && return 0
    fi
    [ $n -gt 0 ] || return 1
    n=$((n - 1))
    sleep 0.05
  done
}

finish() {
  echo "$checks_passed passed, $checks_failed failed"
  [ $checks_failed = 0 ] && exit 0
  exit 1
}

fatal() {
  fail "$@"
  finish
}

at_exit() {
  checks_exit+=("$1")
}

checks_run_exit() {
  local rc=$? i
  for ((i = ${#checks_exit[@]} - 1; i >= 0; i--)); do
    eval "${checks_exit[$i]}"
  done
  exit $rc
}
trap checks_run_exit EXIT

# checks_temp_dir: prints the path of a fresh folder that is removed at exit.
checks_temp_dir() {
  local d
  d=$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh).XXXXXX") || exit 1
  echo "$d"
}

work_dir() {
  work=$(checks_temp_dir) || exit 1
  at_exit "rm -rf '$work'"
}

path_command() {
  local name=$1
  shift
  mkdir -p "$work/bin" || exit 1
  {
    echo '#!/bin/bash'
    printf 'exec'
    printf ' %q' "$@"
    echo ' "$@"'
  } >"$work/bin/$name" && chmod 755 "$work/bin/$name" || exit 1
  case :$PATH: in *:"$work/bin":*) ;; *) PATH=$work/bin:$PATH ;; esac
}

temp_home() {
  HOME=$(checks_temp_dir) || exit 1
  export HOME
  at_exit "rm -rf '$HOME'"
}
