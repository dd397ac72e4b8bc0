#!/bin/bash
# quillo's index of a folder beside grep -b '^From ' finding the separator
# lines of the same folder and writing them, with their offsets, to a file:
# both whole processes, both writing what they found (grep writing to
# /dev/null stops at its first match). Folders of 200, 2,000 and 20,000
# messages of 4 kB. Then, ours alone inside one process, the listing and
# the deletes of the first and last message of the 2,000-message folder.
# Usage: bench/quillo.sh [build folder]   (default: the repository's build/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
source "$here/lib.sh"
bench_init "$build"
bench=$build/apps/quillo/tests/quillo_bench
bench_need "quillo bench" "$bench"
home=$(mktemp -d /tmp/quillo-bench-XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir "$home/quillo"
export HOME=$home
folder=$home/quillo/Inbox

bench_method "whole processes (bench/benchtime: fork, exec, wait; monotonic clock), sides" \
  "interleaved, $BENCH_RUNS runs each; input: the same folder; both write their findings to a file"
bench_head message
for n in 200 2000 20000; do
  "$bench" fill $n $((n * 4000))
  found=$(grep -c '^From ' "$folder")
  [ "$found" = "$n" ] || echo "note: grep finds $found separators in $n messages"
  bench_time "$bench" index :: -o "$home/grep.out" grep -b '^From ' "$folder"
  [ "$(wc -l <"$home/grep.out")" = "$n" ] || echo "note: grep wrote $(wc -l <"$home/grep.out") lines"
  mb=$(awk -v b="$(stat -c %s "$folder")" 'BEGIN { printf "%.1f", b / 1e6 }')
  bench_row "quillo index ($mb MB)" $n "${BT[0]}"
  bench_row "peer: grep -b '^From ' >file" $n "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}"
done

echo "method: ours alone, each step timed inside one process (steady clock), one run; 2,000 messages"
"$bench" fill 2000 8000000
"$bench" run | sed 's/^/  /'
