#!/bin/bash
# A sync session of N partner messages (10,000, 100,000 and 1,000,000)
# over loopback: the fake partner sends them, network's session code
# (connection, registration, framing, what each message does to the
# window's state) takes them; beside it socat reading the same bytes off
# the same loopback from a socat server. Both clients are timed as whole
# processes, each against a server of its own started before the run and
# listening with its bytes ready (untimed). Runs in private mount and
# network namespaces: its own /tmp and loopback.
# Usage: bench/network.sh [BUILD]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
source "$top/tests/private-ns.sh"
source "$here/lib.sh"
bench_ns_enter "network bench" apps/network/network_session_bench "$@"
private_ns_tmp "$build"
private_ns_loopback
bench_init "$build"
# The partner listens on 10.0.0.2: on this namespace's loopback.
ip addr add 10.0.0.2/32 dev lo
T=$(mktemp -d /tmp/network-bench.XXXXXX)
ours=$build/apps/network/network_session_bench

# Starts the fake partner with N messages and waits until it listens; the
# one before must have ended (it lets go of the port).
cat >"$T/partner.sh" <<EOF
#!/bin/sh
while [ -f $T/partner.pid ] && kill -0 \$(cat $T/partner.pid) 2>/dev/null; do sleep 0.01; done
rm -f $T/wire.log
/usr/bin/python3 "$top/apps/network/tests/fake_partner.py" 10.0.0.2 $T/wire.log bench "" \$1 \
  </dev/null >/dev/null 2>&1 &
echo \$! >$T/partner.pid
i=0
until grep -q listening $T/wire.log 2>/dev/null; do
  kill -0 \$! 2>/dev/null && [ \$i -lt 1000 ] || exit 1
  i=\$((i + 1))
  sleep 0.01
done
EOF
# Starts a socat server of the same bytes, for one connection.
cat >"$T/socat.sh" <<EOF
#!/bin/sh
while [ -f $T/socat.pid ] && kill -0 \$(cat $T/socat.pid) 2>/dev/null; do sleep 0.01; done
socat -u FILE:$T/stream TCP-LISTEN:1229,bind=10.0.0.2,reuseaddr </dev/null >/dev/null 2>&1 &
echo \$! >$T/socat.pid
until ss -ltn | grep -q 10.0.0.2:1229; do sleep 0.01; done
EOF

bench_method "whole client processes (bench/benchtime: fork, exec, wait; monotonic clock)," \
  "sides interleaved, $BENCH_RUNS runs each; input: the same partner byte stream"
bench_head message
for n in 10000 100000 1000000; do
  # One session that keeps the partner's bytes for socat.
  rm -f "$T/wire.log"
  PARTNER_DUMP=$T/stream /usr/bin/python3 "$top/apps/network/tests/fake_partner.py" \
    10.0.0.2 "$T/wire.log" bench "" $n </dev/null >/dev/null 2>&1 &
  echo $! >"$T/partner.pid"
  until grep -q listening "$T/wire.log" 2>/dev/null; do sleep 0.01; done
  read -r _ msgs _ <<<"$("$ours" 10.0.0.2)"
  wait
  [ "$msgs" = $((n + 1)) ] || echo "note: the session took $msgs messages of $((n + 1))"
  bytes=$(stat -c %s "$T/stream")
  bench_time -b "sh $T/partner.sh $n" "$ours" 10.0.0.2 :: \
    -b "sh $T/socat.sh" socat -u TCP:10.0.0.2:1229 OPEN:/dev/null,wronly
  bench_row "network session ($bytes bytes)" $n "${BT[0]}"
  bench_row "peer: socat TCP -> /dev/null" $n "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}"
  awk -v a="${BT[0]}" -v b="${BT[1]}" -v n=$n 'BEGIN { split(a, x, " "); split(b, y, " ")
    printf "  medians: ours %.0f messages/s, %.4f us CPU/message; peer %.0f messages/s, %.4f us CPU/message\n",
      n / (x[2] / 1e9), x[4] / 1e3 / n, n / (y[2] / 1e9), y[4] / 1e3 / n }'
done
wait
