#!/bin/bash
# Go recorder: load, replay and save a synthetic 50,000-node record with
# 5,000 branches, and score 1,000 random 19x19 positions; GNU Go loads the
# same record and scores a few of the same positions in the same run.
# Usage: bench/kifuban.sh [build folder]
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bin=$build/games/kifuban/tests/kifuban_bench
gnugo=/usr/games/gnugo
[ -x "$bin" ] || { echo "kifuban.sh: $bin not built" >&2; exit 1; }
dir=$(mktemp -d /tmp/kifuban-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# Our figures ("RET" lines are the scorer's diagnostics for mixed regions).
"$bin" "$dir" 2>/dev/null

now() { date +%s.%N; }
nodes=$(grep -o ';' "$dir/bench.sgf" | wc -l)
nodes=$((nodes - 1))  # the header node

if [ -x "$gnugo" ]; then
  t0=$(now); printf 'quit\n' | "$gnugo" --mode gtp >/dev/null; t1=$(now)
  printf 'loadsgf %s\nquit\n' "$dir/bench.sgf" | "$gnugo" --mode gtp >/dev/null; t2=$(now)
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v n="$nodes" 'BEGIN {
    printf "gnugo load:     %8.3f us/node (%.3f s for %d nodes, start-up %.3f s taken off)\n",
           ((c - b) - (b - a)) / n * 1e6, (c - b) - (b - a), n, b - a }'
  cmds=""
  for i in 0 1 2 3 4; do cmds+="loadsgf $dir/pos$i.sgf"$'\n'"estimate_score"$'\n'; done
  t3=$(now); printf '%squit\n' "$cmds" | "$gnugo" --mode gtp --level 0 >/dev/null; t4=$(now)
  awk -v a="$t3" -v b="$t4" -v s="$t0" -v e="$t1" 'BEGIN {
    printf "gnugo score:    %8.1f us/position (estimate_score at level 0, 5 of the positions)\n",
           ((b - a) - (e - s)) / 5 * 1e6 }'
else
  echo "gnugo not installed: no peer figures"
fi
