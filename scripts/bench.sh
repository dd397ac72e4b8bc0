#!/bin/bash
# Runs the benchmarks (all, or those named) against a plain build.
# Usage: scripts/bench.sh [component...]   e.g. scripts/bench.sh soloexec kifuban
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/setup.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
  set -- $(ls bench/*.sh 2>/dev/null | xargs -n1 basename | sed 's/\.sh$//' | grep -vx lib)
fi
for b in "$@"; do
  echo "== $b"
  bash "bench/$b.sh" "$top/build"
done
