#!/bin/bash
# Runs lanpanel's operations, or the panel itself, against real system paths
# inside a private mount and network namespace: /etc is an overlay whose
# writes land in a temporary folder, eth0 is one end of a veth pair whose
# other end lives in a second private namespace (198.51.100.2) with an RFC 868
# time server. rdate -s runs without CAP_SYS_TIME, so the clock stays as it is.
#   ns_test.sh ops  LANPANEL_NS_OPS_BINARY
#   ns_test.sh panel LANPANEL_BINARY XVFB_RUN_SCRIPT
set -u
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
shift

case $mode in
ops | panel)
  work=$(mktemp -d /tmp/lanpanel-ns.XXXXXX)
  LANPANEL_IN_NS=1 LANPANEL_WORK=$work unshare -m -n --propagation private \
    bash "$0" "in-$mode" "$@"
  rc=$?
  rm -rf "$work"
  exit $rc
  ;;
esac
work=$LANPANEL_WORK
export LANPANEL_PEER=198.51.100.2 TZ=UTC
# Every program the tests start runs without the right to set the clock.
nocl=(setpriv --bounding-set -sys_time --inh-caps -sys_time --)

fail() { echo "FAIL: $*" >&2; exit 1; }

# True when an ancestor of this shell lives in another mount and another
# network namespace, that is when this shell runs inside namespaces that were
# made below it (by the unshare above), never in the machine's own.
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

setup() {
  ts_pid= peer_pid=
  below_private_ns || fail "not inside private namespaces made by this script"
  # Only a fresh network namespace has no interface but lo.
  [ "$(ip -o link show | wc -l)" = 1 ] || fail "not in a fresh network namespace"
  mkdir -p "$work/t" && mount -t tmpfs tmpfs "$work/t" || fail "tmpfs"
  mkdir "$work/t/u" "$work/t/w"
  mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/t/u,workdir=$work/t/w" /etc ||
    fail "overlay on /etc"
  [ "$(findmnt -n -o FSTYPE /etc)" = overlay ] || fail "/etc is not the overlay"
  rm -rf /etc/rc.d /etc/lanpanel.ini
  mkdir /etc/rc.d
  printf '#!/bin/sh\n' >/etc/rc.d/rc.sysinit

  ip link set lo up
  ip link add eth0 type veth peer name peer0 || fail "veth"
  unshare -n sleep 600 &
  peer_pid=$!
  trap 'kill $ts_pid $peer_pid 2>/dev/null; wait 2>/dev/null' EXIT
  for _ in $(seq 100); do
    [ "$(readlink /proc/$peer_pid/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.05
  done
  ip link set peer0 netns "$peer_pid" || fail "peer namespace"
  nsenter -t "$peer_pid" -n sh -c \
    "ip link set lo up && ip addr add $LANPANEL_PEER/24 dev peer0 && ip link set peer0 up" ||
    fail "peer address"
  nsenter -t "$peer_pid" -n /usr/bin/python3 "$here/timeserver.py" "$LANPANEL_PEER" 37 \
    >"$work/ts.log" 2>&1 &
  ts_pid=$!
  for _ in $(seq 100); do
    grep -q listening "$work/ts.log" && break
    sleep 0.05
  done
  grep -q listening "$work/ts.log" || fail "time server"
  eff=$("${nocl[@]}" awk '/^CapEff/ {print $2}' /proc/self/status)
  (( (0x$eff >> 25) & 1 )) && fail "CAP_SYS_TIME still there"
}

# Puts busybox's ifconfig (the classic output layout) at /sbin/ifconfig.
classic_ifconfig() {
  printf '#!/bin/sh\nexec busybox ifconfig "$@"\n' >"$work/t/ifconfig"
  chmod 755 "$work/t/ifconfig"
  mount --bind "$work/t/ifconfig" "$(readlink -f /sbin/ifconfig)" || fail "bind ifconfig"
}

case $mode in
in-ops)
  setup
  # The guards hold even where everything else looks right: in a new pid
  # namespace no ancestor is seen in other namespaces, so both refuse.
  out=$(unshare -m -p -f --mount-proc bash "$0" in-ops "$1" 2>&1)
  [ $? != 0 ] && grep -q "not inside private namespaces" <<<"$out" || fail "script guard: $out"
  out=$(unshare -m -p -f --mount-proc "$1" --gtest_filter='Namespace.*' 2>&1)
  [ $? != 0 ] && grep -q "run through ns_test.sh only" <<<"$out" || fail "binary guard: $out"
  LANPANEL_IFCONFIG=nettools "${nocl[@]}" "$1" || exit 1
  classic_ifconfig
  LANPANEL_IFCONFIG=busybox "${nocl[@]}" "$1" --gtest_filter='Namespace.*:Status.*' || exit 1
  ;;
in-panel)
  setup
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../../../tests/lsan-fltk.supp:print_suppressions=0"
  XVFB_SCREEN=240x320x24 bash "$2" bash "$0" panel-x "$1" || exit 1
  ;;
panel-x)
  below_private_ns && [ "$(findmnt -n -o FSTYPE /etc)" = overlay ] &&
    ip -d -o link show eth0 | grep -q ' veth ' || fail "not in the test namespace"
  . "$here/panel_drive.sh"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
exit 0
