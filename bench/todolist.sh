#!/bin/bash
# The to-do list beside db_dump185 -p reading the same file, both timed the
# same way: whole processes started from this script, ours and the peer's
# interleaved, for data files of 1,000 to 100,000 items (every tenth a
# tombstone). Ours lists with the default settings (sorted by priority,
# completed items shown); the peer prints every record. Figures are
# microseconds per record, the best of the rounds.
# Usage: bench/todolist.sh [build folder]   (default: the repository's build/)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bench=$build/apps/todolist/todo_bench
if [ ! -x "$bench" ]; then
  echo "todolist bench: $bench not built" >&2
  exit 1
fi
home=$(mktemp -d /tmp/todo-bench-XXXXXX)
trap 'rm -rf "$home"' EXIT
now() { date +%s%N; }
# Nanoseconds of one run of "$@", output dropped.
run_ns() {
  local t0 t1
  t0=$(now); "$@" >/dev/null; t1=$(now)
  echo $((t1 - t0))
}

# Start-up alone, taken off in the second figures: ours on a HOME without a
# data file, the peer on a file holding the header record only.
empty=$(mktemp -d /tmp/todo-bench-XXXXXX)
trap 'rm -rf "$home" "$empty"' EXIT
HOME=$empty "$bench" fill 0
mv "$empty/to-do.dat" "$empty/one.dat"
ours0=0 peer0=0
for ((i = 0; i < 50; i++)); do
  t=$(HOME=$empty run_ns "$bench" once); { [ $ours0 = 0 ] || [ $t -lt $ours0 ]; } && ours0=$t
  t=$(run_ns db_dump185 -p "$empty/one.dat"); { [ $peer0 = 0 ] || [ $t -lt $peer0 ]; } && peer0=$t
done
awk -v o="$ours0" -v p="$peer0" 'BEGIN { printf "start-up: todolist %.3f ms, db_dump185 -p %.3f ms\n", o / 1e6, p / 1e6 }'

echo "whole processes, best of the rounds, us/record (then the same without start-up):"
for n in 1000 10000 50000 100000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  HOME=$home "$bench" fill "$n"
  records=$(db_dump185 -p "$home/to-do.dat" | sed '1,/^HEADER=END/d' | wc -l)
  records=$(( records / 2 ))
  rounds=$(( 400000 / n ))
  [ "$rounds" -lt 3 ] && rounds=3
  ours=0 peer=0
  for ((i = 0; i < rounds; i++)); do
    t=$(HOME=$home run_ns "$bench" once); { [ $ours = 0 ] || [ $t -lt $ours ]; } && ours=$t
    t=$(run_ns db_dump185 -p "$home/to-do.dat"); { [ $peer = 0 ] || [ $t -lt $peer ]; } && peer=$t
  done
  awk -v o="$ours" -v p="$peer" -v o0="$ours0" -v p0="$peer0" -v n="$records" -v r="$rounds" 'BEGIN {
    printf "  %6d records (%3d rounds): todolist %6.3f   db_dump185 -p %6.3f   ratio %.2f (goal <= 1.5)   without start-up: %6.3f  %6.3f  ratio %.2f\n",
           n, r, o / 1e3 / n, p / 1e3 / n, o / p, (o - o0) / 1e3 / n, (p - p0) / 1e3 / n, (o - o0) / (p - p0) }'
  if [ "$n" = 50000 ]; then
    echo "  -- 50,000 items, every sort order and filter, ours alone, inside one process:"
    HOME=$home "$bench" list 3 | sed 's/^/     /'
  fi
done
