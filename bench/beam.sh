#!/bin/bash
# A 1 MB object pushed by obexput through beamrecv over the loopback link,
# beside cat of the same file through a loopback socket (socat), in the
# same run; the best of BEAM_BENCH_ROUNDS (default 5) rounds, in MB/s.
# Runs in private mount and network namespaces: its own loopback and /tmp.
# Usage: bench/beam.sh [BUILD]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tests/private-ns.sh"
if [ "${1:-}" != --inside ]; then
  build=$(cd "${1:-$top/build}" && pwd)
  [ -x "$build/beam/beamrecv/beamrecv" ] || {
    echo "beam bench: $build/beam/beamrecv/beamrecv not built" >&2
    exit 1
  }
  private_ns_enter -m -n -- "$build"
fi
private_ns_enter -m -n -- "$@"
shift
build=$1
beamrecv=$build/beam/beamrecv/beamrecv
private_ns_tmp "$beamrecv"
ip link set lo up
rounds=${BEAM_BENCH_ROUNDS:-5}
mkdir /tmp/src
head -c 1048576 /dev/urandom >/tmp/src/object.bin

now() { date +%s%N; }
best() { sort -n | head -1; }

BEAM_LOOPBACK_PORT=6700 DISPLAY= "$beamrecv" --nodetach >/tmp/rx.out 2>/tmp/rx.err &
rx=$!
sleep 0.5
for ((i = 0; i < rounds; i++)); do
  rm -f /tmp/object.bin
  t0=$(now)
  (cd /tmp/src && obexput -n 127.0.0.1:6700 -U none -H -S -p object.bin >/dev/null 2>&1) || true
  t1=$(now)
  cmp -s /tmp/src/object.bin /tmp/object.bin || {
    echo "beam bench: the object did not arrive whole" >&2
    exit 1
  }
  echo $((t1 - t0))
  # the server pauses 1 s after each connection before it takes the next
  sleep 1.2
done >/tmp/obex.ns
kill -TERM $rx
wait $rx || true

for ((i = 0; i < rounds; i++)); do
  rm -f /tmp/copy.bin
  socat -u TCP-LISTEN:6701,bind=127.0.0.1,reuseaddr OPEN:/tmp/copy.bin,creat,trunc &
  sp=$!
  sleep 0.2
  t0=$(now)
  cat /tmp/src/object.bin | socat -u - TCP:127.0.0.1:6701
  wait $sp
  t1=$(now)
  cmp -s /tmp/src/object.bin /tmp/copy.bin || {
    echo "beam bench: socat copy differs" >&2
    exit 1
  }
  echo $((t1 - t0))
done >/tmp/socat.ns

report() {
  awk -v ns="$2" -v what="$1" 'BEGIN { printf "%-44s %8.1f ms %8.2f MB/s\n", what, ns / 1e6, 1.048576 / (ns / 1e9) }'
}
echo "-- 1 MB over the loopback link, best of $rounds"
report "obexput -> beamrecv (OBEX PUT)" "$(best </tmp/obex.ns)"
report "peer: cat | socat (plain TCP stream)" "$(best </tmp/socat.ns)"
