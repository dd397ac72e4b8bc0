#!/bin/bash
# The hand-over round trip (soloexec PROGRAM ARG until the running
# instance's callback has run) beside starting a minimal C program of our
# own, both from the same shell loop, one of each in turn, so that the load
# of the machine falls on both alike.  Figures only: nothing fails on time.
# Usage: bench/soloexec.sh [BUILD]   (SOLOEXEC_BENCH_N rounds, default 500)
set -eu
# The pid and arg files live in /tmp: a private one, in a pid namespace
# whose processes all end with the benchmark.
source "$(dirname "$0")/../tests/private-ns.sh" || exit 1
private_ns_enter -m -p -f --mount-proc -- "$@"
shift
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
private_ns_tmp "$build"
tool=$build/tools/soloexec/soloexec
probe=$build/libsoloexec/tests/soloexec_probe
baseline=$build/libsoloexec/tests/soloexec_bench_true
n=${SOLOEXEC_BENCH_N:-500}
T=$(mktemp -d /tmp/bench.XXXXXX)
cp "$probe" "$T/lark"
mkfifo "$T/ack"
exec 7<>"$T/ack"
export SOLOEXEC_PROBE_ACK=$T/ack SOLOEXEC_PROBE_TIMEOUT=600

"$tool" "$T/lark"
read -r -u 7 _ # the first call, at registration

# $EPOCHREALTIME costs no process, so each step is timed on its own.
hand=0 start=0
for ((i = 0; i < n; i++)); do
  t0=${EPOCHREALTIME/./}
  "$tool" "$T/lark" "$i"
  read -r -u 7 _
  t1=${EPOCHREALTIME/./}
  "$baseline" "$i"
  t2=${EPOCHREALTIME/./}
  hand=$((hand + t1 - t0))
  start=$((start + t2 - t1))
done
"$tool" --rerun "$T/lark" --quit
read -r -u 7 _

echo "wall clock; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v n="$n" -v h="$hand" -v f="$start" 'BEGIN {
  printf "soloexec hand-over round trip:     %8.1f us  (%d rounds, interleaved)\n", h / n, n
  printf "start of a minimal C program:      %8.1f us\n", f / n
  printf "ratio hand-over / minimal program: %8.2f   (goal <= 1.3)\n", h / f
}'
