#!/bin/bash
# Runs lanpanel's operations, or the panel itself, against real system paths
# inside a private mount and network namespace: /tmp is private, /etc is an
# overlay whose writes vanish with the namespace, eth0 is one end of a veth
# pair whose other end lives in a second private namespace (198.51.100.2)
# with an RFC 868 time server. rdate -s runs without CAP_SYS_TIME, so the
# clock stays as it is.
#   ns_test.sh ops  LANPANEL_NS_OPS_BINARY
#   ns_test.sh panel LANPANEL_BINARY XVFB_RUN_SCRIPT
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../tests/private-ns.sh" || exit 1
source "$here/../../../tests/checks.sh" || exit 1
export LANPANEL_PEER=198.51.100.2 TZ=UTC
# Every program the tests start runs without the right to set the clock.
nocl=(setpriv --bounding-set -sys_time --inh-caps -sys_time --)

# True when an ancestor of this shell lives in another mount and another
# network namespace, that is when this shell runs inside namespaces that were
# made below it, never in the machine's own. The panel's driver runs under
# the private Xvfb that this script starts inside the namespaces, where
# private_ns_require cannot tell its parent apart.
below_private_ns() {
  local me_m me_n p=$PPID m n
  me_m=$(readlink /proc/self/ns/mnt) && me_n=$(readlink /proc/self/ns/net) || return 1
  for _ in $(seq 64); do
    case $p in '' | 0) return 1 ;; esac
    m=$(readlink "/proc/$p/ns/mnt" 2>/dev/null) && n=$(readlink "/proc/$p/ns/net" 2>/dev/null) ||
      return 1
    [ "$m" != "$me_m" ] && [ "$n" != "$me_n" ] && return 0
    p=$(awk '/^PPid:/ {print $2}' "/proc/$p/status" 2>/dev/null)
  done
  return 1
}

if [ "${1:-}" = panel-x ]; then
  # On the Xvfb of the panel mode, inside the namespaces set up below.
  shift
  below_private_ns && [ "$(findmnt -n -o FSTYPE /etc)" = overlay ] &&
    ip -d -o link show eth0 | grep -q ' veth ' || fatal "not in the test namespace"
  private_ns_require_own_xvfb
  work=$1
  shift
  . "$here/panel_drive.sh"
  finish
fi

# Everything below mounts over /tmp and /etc and reconfigures eth0: only in
# the mount and network namespaces that unshare makes here.
private_ns_enter -m -n -- "$@"
shift
mode=$1
shift
private_ns_tmp "$@"
private_ns_overlay /etc
work_dir
export LANPANEL_IN_NS=1

setup() {
  # Only a fresh network namespace has no interface but lo.
  [ "$(ip -o link show | wc -l)" = 1 ] || fatal "not in a fresh network namespace"
  [ "$(findmnt -n -o FSTYPE /etc)" = overlay ] || fatal "/etc is not the overlay"
  rm -rf /etc/rc.d /etc/lanpanel.ini
  mkdir /etc/rc.d
  printf '#!/bin/sh\n' >/etc/rc.d/rc.sysinit

  ip link set lo up
  ip link add eth0 type veth peer name peer0 || fatal "veth"
  unshare -n sleep 600 &
  local peer_pid=$!
  at_exit "kill $peer_pid 2>/dev/null; wait 2>/dev/null"
  wait_until 5 "[ \"\$(readlink /proc/$peer_pid/ns/net)\" != \"\$(readlink /proc/self/ns/net)\" ]"
  ip link set peer0 netns "$peer_pid" || fatal "peer namespace"
  nsenter -t "$peer_pid" -n sh -c \
    "ip link set lo up && ip addr add $LANPANEL_PEER/24 dev peer0 && ip link set peer0 up" ||
    fatal "peer address"
  nsenter -t "$peer_pid" -n /usr/bin/python3 "$here/timeserver.py" "$LANPANEL_PEER" 37 \
    >"$work/ts.log" 2>&1 &
  at_exit "kill $! 2>/dev/null"
  wait_until 5 grep -q listening "$work/ts.log" || fatal "time server"
  local eff
  eff=$("${nocl[@]}" awk '/^CapEff/ {print $2}' /proc/self/status)
  (( (0x$eff >> 25) & 1 )) && fatal "CAP_SYS_TIME still there"
}

# Puts busybox's ifconfig (the classic output layout) at /sbin/ifconfig.
classic_ifconfig() {
  printf '#!/bin/sh\nexec busybox ifconfig "$@"\n' >"$work/ifconfig"
  chmod 755 "$work/ifconfig"
  mount --bind "$work/ifconfig" "$(readlink -f /sbin/ifconfig)" || fatal "bind ifconfig"
}

case $mode in
ops)
  setup
  # The guards hold even where everything else looks right: a forged marker
  # from inside the namespace is refused, and in a new pid namespace the
  # binary sees no ancestor in other namespaces.
  out=$(bash "$0" --inside ops "$1" 2>&1)
  rc=$?
  check "script guard refuses a forged marker: $out" \
    eval '[ $rc != 0 ] && grep -q "refusing to run outside a private mount namespace" <<<"$out"'
  out=$(unshare -m -p -f --mount-proc "$1" --gtest_filter='Namespace.*' 2>&1)
  rc=$?
  check "binary guard: $out" eval '[ $rc != 0 ] && grep -q "run through ns_test.sh only" <<<"$out"'
  check "operations with net-tools' ifconfig" env LANPANEL_IFCONFIG=nettools "${nocl[@]}" "$1"
  classic_ifconfig
  check "operations with busybox's ifconfig" env LANPANEL_IFCONFIG=busybox "${nocl[@]}" "$1" \
    --gtest_filter='Namespace.*:Status.*'
  ;;
panel)
  setup
  check "panel steps" bash "$2" bash "$0" panel-x "$work" "$1"
  ;;
*)
  fatal "unknown mode $mode"
  ;;
esac
finish
