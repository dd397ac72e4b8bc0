#!/bin/bash
# The to-do main window over data files of 1,000, 10,000 and 50,000 items
# (every tenth a tombstone): the time from building the window to its first
# drawn list, and a sort by summary with list wrap on, per item, beside the
# store's own listing of the same file in the same run. Runs on a private
# Xvfb of its own.
# Usage: bench/todolist-window.sh [build folder]   (default: the repository's build/)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bench=$build/apps/todolist/todo_bench
window=$build/apps/todolist/todo_window_bench
for b in "$bench" "$window"; do
  if [ ! -x "$b" ]; then
    echo "todolist window bench: $b not built" >&2
    exit 1
  fi
done
home=$(mktemp -d /tmp/todo-window-bench-XXXXXX)
trap 'rm -rf "$home"' EXIT

for n in 1000 10000 50000; do
  rm -f "$home/to-do.dat" "$home/.to-do"
  HOME=$home "$bench" fill "$n"
  echo "-- $n items"
  HOME=$home "$top/tests/xvfb-run.sh" "$window"
  # the store's listing of the same file, settings as the window had them
  rm -f "$home/.to-do"
  HOME=$home "$bench" list 2 | grep -E 'sort=(priority|summary) +completed=1 only_due=0 filter=255|read_item'
done
