# Shared by the soloexec test drivers (sourced before the driver reads its
# arguments: the first run re-executes the driver in its namespaces).
#
# The pid and arg files have fixed names in /tmp, so every driver runs in
# private mount and pid namespaces with a private /tmp: drivers run in
# parallel with everything else, leave nothing in the real /tmp, and every
# process they start ends with the namespace.
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/private-ns.sh" || exit 1
private_ns_enter -m -p -f --mount-proc -- "$@"
shift # the --inside marker
private_ns_tmp "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/checks.sh" || exit 1
set -u
# Descriptors the test harness left open would be inherited by everything
# started here and hide what the library itself leaks.
for fd in $(ls /proc/$$/fd); do
  [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ] && eval "exec $fd>&-"
done
work_dir
T=$work
export SOLOEXEC_PROBE_LOG=$T/log
export SOLOEXEC_PROBE_TIMEOUT=${SOLOEXEC_PROBE_TIMEOUT:-30}

# expect_text FILE TEXT: the file holds exactly TEXT (newlines included).
expect_text() {
  printf '%s' "$2" >"$T/expect.txt"
  if cmp -s "$T/expect.txt" "$1"; then
    ok "$1 holds the text"
  else
    fail "$1: expected [$2], got [$(cat "$1")]"
  fi
}

# expect_block FILE WORD...: the file holds exactly the argument block.
expect_block() {
  local f=$1
  shift
  { printf '%s\0' "$@"; printf '\0'; } >"$T/expect.bin"
  if cmp -s "$T/expect.bin" "$f"; then
    ok "block $f"
  else
    fail "block $f: $(od -c "$f" 2>&1 | head -3)"
  fi
}

# start_sleeper SECONDS: runs sleep in the background and sets $sleeper to
# its pid once that pid really runs sleep (the forked shell comes first).
start_sleeper() {
  sleep "$1" &
  sleeper=$!
  wait_until 5 sh -c '[ "$(basename "$(readlink /proc/$1/exe)")" = sleep ]' - "$sleeper" ||
    fail "sleep $sleeper did not start"
}

# instances NAME: how many processes run a program file named NAME.  A start
# through the library is waited for until its exec, so a launcher that has
# returned has left any instance it started here to be counted.
instances() {
  local exe n=0
  for exe in /proc/[0-9]*/exe; do
    [ "$(basename "$(readlink "$exe" 2>/dev/null)")" = "$1" ] && n=$((n + 1))
  done
  echo "$n"
}

lines() { cat "$SOLOEXEC_PROBE_LOG" 2>/dev/null | grep -c "^$1"; }
has_lines() { [ "$(lines "$1")" -ge "$2" ]; }
# wait_lines PREFIX N: the log has at least N lines starting with PREFIX.
wait_lines() { wait_until 5 has_lines "$1" "$2" || fail "no $2 '$1' lines in log"; }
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
