#!/bin/bash
# The guards and mounts of tests/private-ns.sh: nothing mounts outside a
# namespace of the driver's own; the private /tmp is an empty tmpfs but
# for the given display's socket, the checkout and the build folder; an overlaid system
# folder takes writes that vanish with the namespace; only this run's own
# Xvfb counts as ours.
# Usage: private_ns_test.sh BUILD_OUTPUT   (on the Xvfb of xvfb-run.sh)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-ns.sh" || exit 1
source "$here/checks.sh" || exit 1

if [ "${1:-}" != --inside ]; then
  probe=$1
  work_dir
  # Refusals first, each in a mount namespace of its own for safety: the
  # functions are called without private_ns_require having passed there.
  for f in private_ns_tmp "private_ns_overlay /etc" private_ns_dev; do
    unshare -m bash -c 'source "$1"; PRIVATE_NS_MNT=forged; '"$f" - "$here/private-ns.sh" \
      >"$work/out" 2>&1
    expect "$?" 1 "$f refused before private_ns_require"
    check "$f: says why" grep -q "refusing to run outside a private mount namespace" "$work/out"
  done
  env -u PRIVATE_NS_OUTER_MNT bash -c 'source "$1"; private_ns_require' - "$here/private-ns.sh" \
    >"$work/out" 2>&1
  expect "$?" 1 "private_ns_require refused without a recorded namespace"
  bash -c 'source "$1"; private_ns_record_outer; private_ns_require' - "$here/private-ns.sh" \
    >"$work/out" 2>&1
  expect "$?" 1 "private_ns_require refused in the outer namespace"

  # Only the Xvfb that xvfb-run.sh started above us is our own.
  check "own Xvfb accepted" private_ns_own_xvfb
  no_display() { ! env -u DISPLAY bash -c 'source "$1"; private_ns_own_xvfb' - "$here/private-ns.sh"; }
  check "no display refused" no_display
  check "remote display refused" eval '! DISPLAY=localhost:0 private_ns_own_xvfb'
  mkfifo "$work/fifo"
  (
    Xvfb -displayfd 3 -screen 0 160x240x24 -nolisten tcp 3>"$work/fifo" 2>/dev/null &
    echo $! >"$work/xpid"
    wait
  ) &
  at_exit "kill \$(cat '$work/xpid' 2>/dev/null) 2>/dev/null; wait $! 2>/dev/null"
  read -r -t 20 num <"$work/fifo" || fatal "foreign Xvfb did not start"
  check "foreign Xvfb refused" eval "! DISPLAY=:$num private_ns_own_xvfb"
  DISPLAY=:$num bash -c 'source "$1"; private_ns_require_own_xvfb; echo went on' - \
    "$here/private-ns.sh" >"$work/out" 2>&1
  expect "$?" 1 "a driver on a foreign Xvfb ends"
  expect "$(cat "$work/out")" "refusing to run on a display that is not our own Xvfb (DISPLAY=:$num)" \
    "a driver on a foreign Xvfb says why"

  # The namespace part; its checks come back as lines on standard output.
  private_ns_record_outer
  x11=$(stat -c %d:%i /tmp/.X11-unix)
  unshare -m bash "$0" --inside "$probe" "$work" "$x11" "$num" >"$work/inside" 2>&1
  expect "$?" 0 "inside: status"
  cat "$work/inside"
  check "inside: its checks passed" grep -q '^[1-9][0-9]* passed, 0 failed$' "$work/inside"
  check "private /tmp gone with the namespace" eval '! test -e /tmp/.private-ns'
  check "overlay writes gone with the namespace" eval '! test -e /etc/private-ns-test'
  finish
fi

probe=$2 work=$3 x11=$4 foreign=$5
own=${DISPLAY#:}
own=${own%%.*}
private_ns_require
private_ns_tmp "$probe"
expect "$(stat -f -c %T /tmp)" tmpfs "/tmp is a tmpfs"
expect "$(stat -c %a /tmp)" 1777 "/tmp mode 1777"
# The X sockets: a folder of this namespace's own holding only the given
# display's socket, which still reaches its server; its number is locked
# here, so a server started in here takes neither it nor its socket.
check "X socket folder private" eval '[ "$(stat -c %d:%i /tmp/.X11-unix)" != "$x11" ]'
expect "$(stat -c %a /tmp/.X11-unix)" 1777 "X socket folder mode 1777"
expect "$(ls -A /tmp/.X11-unix)" "X$own" "only the given display's socket"
check "given display still reachable" xdotool getdisplaygeometry
expect "$(tr -d ' ' </tmp/.X$own-lock)" "$$" "given display locked in here"
private_ns_xvfb
inner=${DISPLAY#:}
check "private Xvfb on a number of its own" eval '[ "$inner" != "$own" ]'
check "private Xvfb answers" xdotool getdisplaygeometry
check "given socket untouched" mountpoint -q "/tmp/.X11-unix/X$own"
DISPLAY=:$own check "given display answers beside it" xdotool getdisplaygeometry
check "checkout kept" test -f "$here/private-ns.sh"
check "build output kept and runs" eval '[ "$("$probe")" = probe ]'
case $work in
/tmp/*) check "the driver's own folder is not kept" eval '! test -e "$work"' ;;
esac
# Only the top entries of what is kept: nothing of anybody else's /tmp.
allowed=$(for p in /tmp/.X11-unix "/tmp/.X$own-lock" \
  "$(cd "$here/.." && pwd -P)" "$(readlink -f "$probe")"; do
  case $p in /tmp/*) p=${p#/tmp/} && echo "${p%%/*}" ;; esac
done | sort -u)
# (the private server may or may not keep a lock file of its own, and the
# helpers' own folder is there only when an overlay needed it)
expect "$(ls -A /tmp | grep -vxF -e ".X$inner-lock" -e .private-ns | sort)" "$allowed" "nothing else in /tmp"

private_ns_overlay /etc
touch /etc/private-ns-test
check "overlaid /etc takes writes" test -e /etc/private-ns-test
check "/etc still holds the machine's files" test -e /etc/passwd
finish
