# Shared by the soloexec test drivers (sourced).
#
# The pid and arg files have fixed names in /tmp, so every driver re-runs
# itself in private mount and pid namespaces with a tmpfs on /tmp: drivers
# run in parallel with everything else, leave nothing in the real /tmp, and
# every process they start ends with the namespace.  The variable alone is
# not trusted (it may come from outside): only the first process of a new pid
# namespace, on a /proc and in a mount namespace of its own, counts as inside.
# The drivers' own arguments stay as they are, so the marker is the variable
# and not the "--inside" of private_ns_enter.
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/private-ns.sh" || exit 1
if [ -z "${SOLOEXEC_PRIVATE_TMP:-}" ] || [ $$ -ne 1 ]; then
  export SOLOEXEC_PRIVATE_TMP=1
  private_ns_record_outer
  exec unshare -m -p -f --mount-proc --propagation private \
    bash -c 'mount -t tmpfs tmpfs /tmp && exec bash "$0" "$@"' "$0" "$@"
fi
set -u
private_ns_require pid
# Nothing below may run on a /tmp that is not the empty tmpfs mounted above.
if [ "$(stat -f -c %T /tmp)" != tmpfs ] || [ -n "$(ls -A /tmp)" ]; then
  echo "refusing to run: /tmp is not a private, empty tmpfs" >&2
  exit 1
fi
# Descriptors the test harness left open would be inherited by everything
# started here and hide what the library itself leaks.
for fd in $(ls /proc/$$/fd); do
  [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ] && eval "exec $fd>&-"
done
T=$(mktemp -d /tmp/t.XXXXXX)
export SOLOEXEC_PROBE_LOG=$T/log
export SOLOEXEC_PROBE_TIMEOUT=${SOLOEXEC_PROBE_TIMEOUT:-30}
fails=0

fail() {
  echo "FAIL (line ${BASH_LINENO[${#BASH_LINENO[@]} - 2]}): $*" >&2
  fails=$((fails + 1))
}

# expect ACTUAL EXPECTED WHAT
expect() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }

# expect_text FILE TEXT: the file holds exactly TEXT (newlines included).
expect_text() {
  printf '%s' "$2" >"$T/expect.txt"
  cmp -s "$T/expect.txt" "$1" || fail "$1: expected [$2], got [$(cat "$1")]"
}

# expect_block FILE WORD...: the file holds exactly the argument block.
expect_block() {
  local f=$1
  shift
  { printf '%s\0' "$@"; printf '\0'; } >"$T/expect.bin"
  cmp -s "$T/expect.bin" "$f" || fail "block $f: $(od -c "$f" 2>&1 | head -3)"
}

# until_true SECONDS COMMAND...: polls the command every 20 ms.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -le $end ] || return 1
    sleep 0.02
  done
}

# start_sleeper SECONDS: runs sleep in the background and sets $sleeper to
# its pid once that pid really runs sleep (the forked shell comes first).
start_sleeper() {
  sleep "$1" &
  sleeper=$!
  until_true 5 sh -c '[ "$(basename "$(readlink /proc/$1/exe)")" = sleep ]' - "$sleeper" ||
    fail "sleep $sleeper did not start"
}

lines() { cat "$SOLOEXEC_PROBE_LOG" 2>/dev/null | grep -c "^$1"; }
has_lines() { [ "$(lines "$1")" -ge "$2" ]; }
# wait_lines PREFIX N: the log has at least N lines starting with PREFIX.
wait_lines() { until_true 5 has_lines "$1" "$2" || fail "no $2 '$1' lines in log"; }
last() { grep "^$1" "$SOLOEXEC_PROBE_LOG" 2>/dev/null | tail -n 1; }

# send rerun|rerun_or_run ARGV...: runs the library operation in a launcher
# (the probe in launcher mode); $out is its result line, $T/err its standard
# error.  Programs it starts keep writing to $T/err, appending.
send() {
  : >"$T/out"
  : >"$T/err"
  SOLOEXEC_PROBE_SEND=$1 "$PROBE" "${@:2}" >>"$T/out" 2>>"$T/err"
  out=$(cat "$T/out")
}

finish() {
  if [ $fails -ne 0 ]; then
    echo "$fails check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
