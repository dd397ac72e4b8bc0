#!/bin/bash
# Builds the index of a 2,000-message, 8 MB folder, deletes its first and
# last message and lists it again, each step timed, beside grep -b '^From '
# finding the separator lines of the same folder.
# Usage: bench/quillo.sh [build folder]   (default: the repository's build/)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bench=$build/apps/quillo/tests/quillo_bench
if [ ! -x "$bench" ]; then
  echo "quillo bench: $bench not built" >&2
  exit 1
fi
home=$(mktemp -d /tmp/quillo-bench-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir "$home/quillo"
export HOME=$home
"$bench" fill 2000 8000000
folder=$home/quillo/Inbox
echo "-- folder of $(grep -c '^From ' "$folder") messages, $(stat -c %s "$folder") bytes"
# grep's time as the peer sees it: a whole process, the best of three.
peer() {
  local best= t0 t1 ms
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    grep -b '^From ' "$folder" >/dev/null
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  awk -v us="$best" -v w="$1" 'BEGIN { printf "peer   grep -b %-27s %10.3f ms\n", w, us / 1000 }'
}
peer "(before)"
"$bench" run
peer "(after the deletes)"
