#!/bin/bash
# A sync session of N partner messages (default 10000) over loopback: the
# fake partner sends them, network's session code (connection,
# registration, framing, what each message does to the window's state)
# takes them; beside it a plain socat relay of the same bytes over the same
# loopback, both in one run. Prints messages per second and CPU time per
# message for each.
# Usage: bench/network.sh [BUILD]   (NETWORK_BENCH_N messages)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
n=${NETWORK_BENCH_N:-10000}
# The partner listens on 10.0.0.2: only in a network namespace of its own.
if [ "${NETWORK_BENCH_NS:-}" != "$$" ]; then
  exec unshare -n bash -c 'export NETWORK_BENCH_NS=$$; exec bash "$0" "$1"' "$0" "$build"
fi
[ "$(ip -o link show | wc -l)" = 1 ] || { echo "refusing: not a fresh network namespace" >&2; exit 1; }
ip link set lo up
ip addr add 10.0.0.2/32 dev lo
T=$(mktemp -d /tmp/network-bench.XXXXXX)
trap 'rm -rf "$T"' EXIT

PARTNER_DUMP=$T/stream /usr/bin/python3 "$top/apps/network/tests/fake_partner.py" \
  10.0.0.2 "$T/wire.log" bench "" "$n" &
until grep -q listening "$T/wire.log" 2>/dev/null; do sleep 0.05; done
read -r _ msgs _ wall _ cpu _ < <("$build/apps/network/network_session_bench" 10.0.0.2)
wait

# The same bytes through socat: one serves the stream file, the other
# reads it off the loopback; the reader's times come from bash's time.
socat -u FILE:"$T/stream" TCP-LISTEN:1229,bind=10.0.0.2,reuseaddr &
until ss -ltn | grep -q 10.0.0.2:1229; do sleep 0.05; done
TIMEFORMAT='%R %U %S'
{ time socat -u TCP:10.0.0.2:1229 OPEN:/dev/null,wronly; } 2>"$T/times"
wait
read -r rw ru rs <"$T/times"
bytes=$(stat -c %s "$T/stream")

awk -v n="$msgs" -v w="$wall" -v c="$cpu" -v b="$bytes" -v rw="$rw" -v rc="$(echo "$ru $rs" | awk '{print $1 + $2}')" 'BEGIN {
  printf "network session:  %6d messages (%d bytes)  %10.0f msg/s  %7.3f us CPU/msg\n", n, b, n / w, c / n * 1e6
  printf "socat relay:      the same bytes             %10.0f msg/s  %7.3f us CPU/msg\n", n / rw, rc / n * 1e6
  printf "(socat times are bash time(1) figures, 1 ms granularity; CPU of the receiving side only)\n"
}'
