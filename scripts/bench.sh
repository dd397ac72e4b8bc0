#!/bin/bash
# Runs the benchmarks (all, or those named) against a plain build of every
# component. Each pair of figures has a line above it saying how both sides
# were timed (bench/lib.sh, bench/benchtime.c); BENCH_RUNS (at least 5)
# sets the runs of each side.
# Usage: scripts/bench.sh [benchmark...]   e.g. scripts/bench.sh soloexec kifuban
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/setup.sh"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPONENTS= >/dev/null
cmake --build build -j"$jobs" >/dev/null
if [ $# -eq 0 ]; then
  set -- $(ls bench/*.sh 2>/dev/null | xargs -n1 basename | sed 's/\.sh$//' | grep -vx lib)
fi
for b in "$@"; do
  echo "== $b ($(date -u +%H:%M:%S), load average $(cut -d' ' -f1-3 /proc/loadavg))"
  bash "bench/$b.sh" "$top/build"
done
