#!/bin/bash
# Lists, sorts and filters to-do data files of 1,000, 10,000 and 50,000 items
# (every tenth a tombstone) through the store, beside db_dump185 -p reading
# the same file, in microseconds per record.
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

for n in 1000 10000 50000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  rounds=$(( 200000 / n ))
  [ "$rounds" -lt 2 ] && rounds=2
  HOME=$home "$bench" fill "$n"
  records=$(db_dump185 -p "$home/to-do.dat" | sed '1,/^HEADER=END/d' | wc -l)
  records=$(( records / 2 ))
  echo "-- $n items ($records records, $(stat -c %s "$home/to-do.dat") bytes), $rounds rounds"
  HOME=$home "$bench" list "$rounds"
  start=$(date +%s%N)
  for ((i = 0; i < rounds; i++)); do
    db_dump185 -p "$home/to-do.dat" >/dev/null
  done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v r="$rounds" -v n="$records" \
    'BEGIN { printf "peer db_dump185 -p (whole process)                            %8.3f us/record\n", ns / 1000 / r / n }'
done
