#!/bin/bash
# Hand-over round trip (soloexec PROGRAM ARG until the running instance's
# callback has run) beside a plain fork and exec of a trivial program, both
# started from the same shell loop in the same run.
# Usage: bench/soloexec.sh [BUILD]   (SOLOEXEC_BENCH_N rounds, default 500)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
tool=$build/tools/soloexec/soloexec
probe=$build/libsoloexec/tests/soloexec_probe
n=${SOLOEXEC_BENCH_N:-500}
# The pid and arg files live in /tmp: use a private one.  Only the first
# process of a new pid namespace counts as inside, whatever the variable says.
if [ -z "${SOLOEXEC_PRIVATE_TMP:-}" ] || [ $$ -ne 1 ]; then
  export SOLOEXEC_PRIVATE_TMP=1
  exec unshare -m -p -f --mount-proc --propagation private \
    bash -c 'mount -t tmpfs tmpfs /tmp && exec bash "$0" "$@"' "$0" "$build"
fi
if [ "$(stat -f -c %T /tmp)" != tmpfs ] || [ -n "$(ls -A /tmp)" ]; then
  echo "refusing to run: /tmp is not a private, empty tmpfs" >&2
  exit 1
fi
T=$(mktemp -d /tmp/bench.XXXXXX)
cp "$probe" "$T/lark"
mkfifo "$T/ack"
exec 7<>"$T/ack"
export SOLOEXEC_PROBE_ACK=$T/ack SOLOEXEC_PROBE_TIMEOUT=600

"$tool" "$T/lark"
read -r -u 7 _ # the first call, at registration

now() { date +%s%N; }
t0=$(now)
for ((i = 0; i < n; i++)); do
  "$tool" "$T/lark" "$i"
  read -r -u 7 _
done
t1=$(now)
for ((i = 0; i < n; i++)); do
  /bin/true "$i"
done
t2=$(now)
"$tool" --rerun "$T/lark" --quit
read -r -u 7 _

awk -v n="$n" -v h=$((t1 - t0)) -v f=$((t2 - t1)) 'BEGIN {
  printf "soloexec hand-over round trip: %8.1f us  (%d rounds)\n", h / n / 1000, n
  printf "fork+exec of /bin/true:        %8.1f us\n", f / n / 1000
  printf "ratio hand-over / fork+exec:   %8.2f\n", h / f
}'
