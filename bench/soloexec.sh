#!/bin/bash
# The hand-over round trip (soloexec PROGRAM ARG... until the running
# instance's callback has run) beside starting a minimal C program with the
# same words, linked statically and dynamically, all three driven by one C
# timer (bench/benchtime), one of each in turn, so that the load of the
# machine falls on all alike; command lines of 1, 10 and 98 words of 40
# bytes (98 and the program: the library's cap of 99 words). Then the
# tool's own start (no command: its usage message) beside /bin/true.
# Figures only: nothing fails on time.
# Usage: bench/soloexec.sh [BUILD]   (SOLOEXEC_BENCH_N runs, default 200)
set -eu
# The pid and arg files live in /tmp: a private one, in a pid namespace
# whose processes all end with the benchmark.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/private-ns.sh" || exit 1
private_ns_enter -m -p -f --mount-proc -- "$@"
shift
build=$(cd "${1:-$here/../build}" && pwd)
private_ns_tmp "$build"
source "$here/lib.sh"
bench_init "$build"
tool=$build/tools/soloexec/soloexec
probe=$build/libsoloexec/tests/soloexec_probe
dynamic=$build/libsoloexec/tests/soloexec_bench_true
static=$build/libsoloexec/tests/soloexec_bench_true_static
bench_need "soloexec bench" "$tool" "$probe" "$dynamic" "$static"
runs=${SOLOEXEC_BENCH_N:-200}
T=$(mktemp -d /tmp/bench.XXXXXX)
cp "$probe" "$T/lark"
mkfifo "$T/ack"
exec 7<>"$T/ack"
export SOLOEXEC_PROBE_ACK=$T/ack SOLOEXEC_PROBE_TIMEOUT=600

"$tool" "$T/lark"
read -r -u 7 _ # the first call, at registration

bench_method "whole processes from one C driver (bench/benchtime: fork, exec, wait; monotonic" \
  "clock; the hand-over until the instance's acknowledgement), sides interleaved, $runs runs" \
  "each; input: the same words"
bench_head word
word=$(printf 'w%.0s' {1..40})
for w in 1 10 98; do
  words=()
  for ((i = 0; i < w; i++)); do words+=("$word"); done
  BENCH_RUNS=$runs bench_time -a "$T/ack" "$tool" "$T/lark" "${words[@]}" :: \
    "$static" "${words[@]}" :: "$dynamic" "${words[@]}"
  bench_row "soloexec hand-over round trip" "$w" "${BT[0]}"
  bench_row "peer: minimal C program, static" "$w" "${BT[1]}"
  bench_row "peer: minimal C program, dynamic" "$w" "${BT[2]}"
  bench_ratio "${BT[0]}" "${BT[1]}" "<= 1.3" "ratio hand-over / static"
  bench_ratio "${BT[0]}" "${BT[2]}" "" "ratio hand-over / dynamic"
done
"$tool" --rerun "$T/lark" --quit
read -r -u 7 _

bench_method "whole processes (bench/benchtime, as above), $runs runs each; no words"
bench_head start
BENCH_RUNS=$runs bench_time -k -e /dev/null "$tool" :: /bin/true
bench_row "soloexec alone (its usage message)" 1 "${BT[0]}"
bench_row "peer: /bin/true" 1 "${BT[1]}"
bench_ratio "${BT[0]}" "${BT[1]}"
