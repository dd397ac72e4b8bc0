#!/bin/bash
# Objects of 100 kB, 1 MB and 10 MB pushed by obexput through beamrecv over
# the loopback link, beside socat sending the same file to a socat server
# that stores it: both clients whole processes from one C timer
# (bench/benchtime), interleaved; the peer's run lasts until its server has
# written the file and ended (obexput ends only when beamrecv has answered
# the last packet, which it does once it has stored the object). Runs in
# private mount and network namespaces: its own loopback and /tmp.
# Usage: bench/beam.sh [BUILD]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
source "$top/tests/private-ns.sh"
source "$here/lib.sh"
bench_ns_enter "beam bench" beam/beamrecv/beamrecv "$@"
beamrecv=$build/beam/beamrecv/beamrecv
private_ns_tmp "$beamrecv" "$build"
private_ns_loopback
bench_init "$build"
mkdir /tmp/src
mkfifo /tmp/ack

BEAM_LOOPBACK_PORT=6700 DISPLAY= "$beamrecv" --nodetach >/tmp/rx.out 2>/tmp/rx.err &
rx=$!
sleep 0.5
# The server pauses 1 s after each connection before it takes the next.
cat >/tmp/before-obex.sh <<'EOF'
rm -f /tmp/object.bin
sleep 1.2
EOF
# A server for one connection, which says on /tmp/ack when it has ended.
cat >/tmp/before-socat.sh <<'EOF'
rm -f /tmp/copy.bin
(socat -u TCP-LISTEN:6701,bind=127.0.0.1,reuseaddr OPEN:/tmp/copy.bin,creat,trunc; echo >/tmp/ack) \
  </dev/null >/dev/null 2>&1 &
until ss -ltn | grep -q 127.0.0.1:6701; do sleep 0.01; done
EOF

bench_method "whole client processes (bench/benchtime: fork, exec, wait; monotonic clock), sides" \
  "interleaved, $BENCH_RUNS runs each; the peer until its server has stored the file; input: the same file"
bench_head KiB
cd /tmp/src
for kib in 100 1000 10000; do
  head -c $((kib * 1024)) /dev/urandom >/tmp/src/object.bin
  bench_time -k -e /dev/null -b "sh /tmp/before-obex.sh" obexput -n 127.0.0.1:6700 -U none -H -S -p object.bin :: \
    -b "sh /tmp/before-socat.sh" -a /tmp/ack socat -u FILE:/tmp/src/object.bin TCP:127.0.0.1:6701
  for f in object copy; do
    cmp -s /tmp/src/object.bin /tmp/$f.bin || {
      echo "beam bench: the $f did not arrive whole" >&2
      exit 1
    }
  done
  bench_row "obexput -> beamrecv (OBEX PUT)" $kib "${BT[0]}"
  bench_row "peer: socat -> socat (plain TCP stream)" $kib "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}"
  awk -v a="${BT[0]}" -v b="${BT[1]}" -v k=$kib 'BEGIN { split(a, x, " "); split(b, y, " ")
    printf "  medians: ours %.2f MB/s, peer %.2f MB/s\n", k * 1.024e-3 / (x[2] / 1e9), k * 1.024e-3 / (y[2] / 1e9) }'
done
kill -TERM $rx
wait $rx || true
