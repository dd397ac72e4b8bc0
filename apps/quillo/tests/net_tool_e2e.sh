#!/bin/bash
# Net Tool as a user meets it, under an Xvfb of its own with xdotool: the
# first tap starts the dial-up tool, its Done hides the window, the second
# tap shows that same window again; one network process runs throughout.
# Usage: net_tool_e2e.sh QUILLO [NETWORK]
#   Without NETWORK (the build has no apps/network) the test is skipped
#   (status 77). /tmp, where the launch keeps network's pid file, is the
#   namespace's own.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$here/../../..
source "$top/tests/private-ns.sh" || exit 1
if [ "${1:-}" != --drive ]; then
  if [ "${1:-}" != --inside ] && [ -z "${2:-}" ]; then
    echo "skipped: the build has no network program (add apps/network to COMPONENTS)"
    exit 77
  fi
  private_ns_enter -m -n -- "$@"
  shift
  private_ns_tmp "$@"
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || exit 1
  private_ns_loopback
  exec bash "$top/tests/xvfb-run.sh" bash "$0" --drive "$@"
fi
shift
[ -n "${PRIVATE_NS_OUTER_MNT:-}" ] && [ "$(readlink /proc/self/ns/mnt)" != "$PRIVATE_NS_OUTER_MNT" ] ||
  private_ns_refuse "not in the test's namespaces"
private_ns_require_own_xvfb
quillo=$1 network=$2
source "$top/tests/checks.sh" || exit 1
work_dir
temp_home
mkdir "$HOME/quillo" "$work/bin"
# A copy of its own: the processes that run it are this test's alone.
cp "$network" "$work/bin/network" || fatal "copy of network"
tool=$work/bin/network
export PATH=$work/bin:$PATH

window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
tools() { # the pids of the processes that run our copy of network
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$tool" ] && echo "${p#/proc/}"
  done
}
click() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.15
}
visible() { xdotool search --onlyvisible --pid "$qpid" 2>/dev/null | wc -l; }
net_tool() { # Options, then its item "Net Tool"
  local before
  before=$(visible)
  xdotool mousemove 10 7 click 1
  wait_until 5 '[ "$(visible)" -gt "$before" ]' || fail "Options menu opens"
  click 40 39
}

cd "$HOME"
"$quillo" >"$work/quillo.out" 2>"$work/quillo.err" &
qpid=$!
at_exit "kill $qpid 2>/dev/null"
at_exit 'for p in $(tools); do kill $p; done'
at_exit '[ $checks_failed = 0 ] || { echo "--- quillo stderr"; cat "$work/quillo.err"; }'
wait_until 10 '[ -n "$(window quillo)" ]' || fatal "main window"

net_tool
wait_until 10 '[ -n "$(window "Pelquin DuVire")" ]' || fatal "the dial-up tool's window"
first=$(tools)
expect "$(echo $first | wc -w)" 1 "one network after the first tap"
expect "$(cat /tmp/network.pid 2>/dev/null)" "$first" "its pid file names it"

# Done hides the window; the tool goes on running.
xdotool mousemove --window "$(window "Pelquin DuVire")" 16 212 click 1
wait_until 5 '[ -z "$(window "Pelquin DuVire")" ]' || fail "Done hides the window"
check "network still runs" kill -0 "$first"

# The second tap is handed to it: the same process shows its window again.
net_tool
wait_until 10 '[ -n "$(window "Pelquin DuVire")" ]' || fail "the second tap shows the window"
expect "$(tools)" "$first" "still the one network after the second tap"
expect "$(xdotool getwindowpid "$(window "Pelquin DuVire")" 2>/dev/null)" "$first" \
  "the window is that process's"
check "quillo still runs" kill -0 "$qpid"
finish
