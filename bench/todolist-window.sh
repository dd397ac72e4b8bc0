#!/bin/bash
# The to-do main window over data files of 10,000, 50,000 and 100,000
# items (every tenth a tombstone): a process that builds the window, waits
# for its first drawn list and ends, beside two listings of the same file
# by the store: list_summaries, what the window reads (todo_bench
# summaries), and list_items, every field of every item (todo_bench once);
# all whole processes from one C timer (bench/benchtime), interleaved, with
# the default settings. Then, ours
# alone inside one process, the first drawn list and a sort by summary with
# list wrap on. Runs on a private Xvfb of its own.
# Usage: bench/todolist-window.sh [build folder]   (default: the repository's build/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
source "$here/lib.sh"
bench=$build/apps/todolist/todo_bench
window=$build/apps/todolist/todo_window_bench
bench_need "todolist window bench" "$bench" "$window"
# One server for every run: its start is no part of the window's.
if [ "${TODO_WINDOW_BENCH_X:-}" != "$build" ]; then
  TODO_WINDOW_BENCH_X=$build exec "$top/tests/xvfb-run.sh" bash "$0" "$build"
fi
bench_init "$build"
home=$(mktemp -d /tmp/todo-window-bench-XXXXXX)
trap 'rm -rf "$home"' EXIT

bench_method "whole processes (bench/benchtime: fork, exec, wait; monotonic clock), sides" \
  "interleaved, $BENCH_RUNS runs each; input: the same data file, default settings; the window" \
  "from its start to its first drawn list (goal row: 50,000 items)"
bench_head item
for n in 10000 50000 100000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  HOME=$home "$bench" fill "$n"
  bench_time -v HOME="$home" "$window" first :: -v HOME="$home" "$bench" summaries :: \
    -v HOME="$home" "$bench" once
  goal=""
  [ $n = 50000 ] && goal="row: 50,000 items"
  bench_row "todolist window, start to first drawn list" $n "${BT[0]}"
  bench_row "peer: list_summaries (the window's listing)" $n "${BT[1]}"
  bench_row "peer: list_items (todo_bench once)" $n "${BT[2]}"
  bench_ratio "${BT[0]}" "${BT[1]}" "" "ratio ours / list_summaries"
  bench_ratio "${BT[0]}" "${BT[2]}" "${goal}" "ratio ours / list_items"
done

echo "method: ours alone, inside one process (steady clock), one run; per listed item"
for n in 10000 50000 100000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  HOME=$home "$bench" fill "$n"
  echo "  -- $n items"
  HOME=$home "$window" | sed 's/^/  /'
done
