#!/bin/bash
# The to-do list beside db_dump185 -p reading the same file, both timed the
# same way: whole processes from one C timer (bench/benchtime), ours and the
# peer's interleaved with a start-up run of each (ours on a HOME without a
# data file, the peer on a file holding the header record only), for data
# files of 1,000, 10,000, 50,000 and 100,000 items (every tenth a
# tombstone). Ours lists with the default settings (sorted by priority,
# completed items shown); the peer prints every record. Figures per stored
# record. Then the program itself, todolist --import, of calendars of 1,000
# to 50,000 VTODOs into a new data file beside python3-vobject reading the
# same file; figures per VTODO. In a private mount namespace: a first
# start of todolist keeps its pid file in /tmp.
# Usage: bench/todolist.sh [build folder]   (default: the repository's build/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/private-ns.sh" || exit 1
private_ns_enter -m -- "$@"
shift
build=$(cd "${1:-$here/../build}" && pwd)
private_ns_tmp "$build"
source "$here/lib.sh"
bench_init "$build"
bench=$build/apps/todolist/todo_bench
todolist=$build/apps/todolist/todolist
bench_need "todolist bench" "$bench" "$todolist"
unset DISPLAY # --import opens no window
home=$(mktemp -d /tmp/todo-bench-XXXXXX)
empty=$(mktemp -d /tmp/todo-bench-XXXXXX)
trap 'rm -rf "$home" "$empty"' EXIT
HOME=$empty "$bench" fill 0
mv "$empty/to-do.dat" "$empty/one.dat"

bench_method "whole processes (bench/benchtime: fork, exec, wait; monotonic clock), the four" \
  "sides interleaved, at least $BENCH_RUNS runs each; input: the same data file; beyond" \
  "start-up: minimum less the start-up's minimum"
bench_head record
for n in 1000 10000 50000 100000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  HOME=$home "$bench" fill "$n"
  records=$(db_dump185 -p "$home/to-do.dat" | sed '1,/^HEADER=END/d' | wc -l)
  records=$((records / 2))
  runs=$((100000 / n))
  [ "$runs" -ge "$BENCH_RUNS" ] || runs=$BENCH_RUNS
  BENCH_RUNS=$runs bench_time -v HOME="$home" "$bench" once :: db_dump185 -p "$home/to-do.dat" :: \
    -v HOME="$empty" "$bench" once :: db_dump185 -p "$empty/one.dat"
  bench_row "todolist list ($runs runs)" "$records" "${BT[0]}"
  bench_row "peer: db_dump185 -p" "$records" "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}" "<= 1.5"
  bench_beyond "todolist beyond start-up" "$records" "${BT[0]}" "${BT[2]}"
  bench_beyond "peer beyond start-up" "$records" "${BT[1]}" "${BT[3]}"
  if [ "$n" = 10000 ]; then
    echo "method: ours alone, inside one process (steady clock), 3 rounds; 10,000 items, every sort order and filter"
    HOME=$home "$bench" list 3 | sed 's/^/     /'
  fi
done

bench_method "whole processes (bench/benchtime), the two sides interleaved, $BENCH_RUNS runs each;" \
  "input: the same calendar; todolist --import parses and stores every VTODO into a new data file, the" \
  "peer parses it (python3-vobject readComponents)"
bench_head vtodo
peer='import sys, vobject
for c in vobject.readComponents(open(sys.argv[1]).read(), allowQP=True):
    c.contents.get("vtodo", [])'
for n in 1000 10000 50000; do
  "$bench" vtodos "$n" "$home/in.vcs"
  # Each run imports into a new data file, removed untimed before it.
  bench_time -v HOME="$home" -b "rm -f '$home/to-do.dat'" "$todolist" --import "$home/in.vcs" :: \
    /usr/bin/python3 -c "$peer" "$home/in.vcs"
  bench_row "todolist --import" "$n" "${BT[0]}"
  bench_row "peer: python3-vobject reading it" "$n" "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}"
done
