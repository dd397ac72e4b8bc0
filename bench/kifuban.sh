#!/bin/bash
# Go recorder beside GNU Go. Records of 5,000 to 100,000 nodes (a main line
# with a ten-move branch at every node) are loaded and their main line
# replayed by both programs the same way: one process loads the file R
# times (gnugo: R loadsgf commands, which read the whole file and play the
# main line only), the time of a process that only starts is taken off,
# and the best of three runs, ours and gnugo's interleaved, counts. Then, for ours alone,
# every node is replayed and the record saved again; 1,000 random positions
# are scored beside gnugo's estimate_score on five of them; peak memory
# (maximum resident size) of both for the 50,000-node record.
# Usage: bench/kifuban.sh [build folder]
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bin=$build/games/kifuban/tests/kifuban_bench
gnugo=/usr/games/gnugo
[ -x "$bin" ] || { echo "kifuban.sh: $bin not built" >&2; exit 1; }
dir=$(mktemp -d /tmp/kifuban-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
have_gnugo=0
[ -x "$gnugo" ] && have_gnugo=1
[ $have_gnugo = 1 ] || echo "gnugo not installed: no peer figures"

now() { date +%s%N; }
# Nanoseconds of one run of "$@" (output dropped).
best1() {
  local t0 t1
  t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  echo $((t1 - t0))
}
# The best of three.
best3() {
  local best=0 t i
  for i in 1 2 3; do
    t=$(best1 "$@"); if [ $best = 0 ] || [ $t -lt $best ]; then best=$t; fi
  done
  echo $best
}
gnugo_load() { # FILE ROUNDS
  local i cmds=""
  for ((i = 0; i < $2; i++)); do cmds+="loadsgf $1"$'\n'; done
  printf '%squit\n' "$cmds" | "$gnugo" --mode gtp
}
gnugo_quit() { printf 'quit\n' | "$gnugo" --mode gtp; }

echo "main line, load + replay, whole processes minus start-up (best of 3):"
for n in 5000 10000 50000 100000; do
  f=$dir/bench-$n.sgf
  "$bin" make "$f" "$n" | sed 's/^/  /'
  r=$(( 1000000 / n ))
  ours=0 peer=0 start=0 pstart=0
  for i in 1 2 3; do
    t=$(best1 "$bin" main "$f" $r); [ $ours = 0 ] || [ $t -lt $ours ] && ours=$t
    t=$(best1 "$bin"); [ $start = 0 ] || [ $t -lt $start ] && start=$t
    if [ $have_gnugo = 1 ]; then
      t=$(best1 gnugo_load "$f" $r); [ $peer = 0 ] || [ $t -lt $peer ] && peer=$t
      t=$(best1 gnugo_quit); [ $pstart = 0 ] || [ $t -lt $pstart ] && pstart=$t
    fi
  done
  ours=$((ours - start)) peer=$((peer - pstart))
  moves=$("$bin" main "$f" | sed 's/^main line: \([0-9]*\) moves.*/\1/')
  if [ $have_gnugo = 1 ]; then
    awk -v o="$((ours / r))" -v p="$((peer / r))" -v n="$n" -v m="$moves" 'BEGIN {
      printf "  %6d nodes, %5d main-line moves: kifuban %7.3f ms (%6.3f us/node)   gnugo %7.3f ms (%6.3f us/node)   ratio %.2f (goal <= 0.5)\n",
             n, m, o / 1e6, o / 1e3 / n, p / 1e6, p / 1e3 / n, o / p }'
  else
    awk -v o="$((ours / r))" -v n="$n" 'BEGIN { printf "  %6d nodes: kifuban %.3f ms (%.3f us/node)\n", n, o / 1e6, o / 1e3 / n }'
  fi
done

echo "every node, kifuban alone (gnugo replays no variations):"
for n in 5000 50000 100000; do
  printf '  %6d nodes: ' "$n"; "$bin" all "$dir/bench-$n.sgf"
done

echo "peak memory, 50,000-node record (maximum resident size):"
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ours_rss=$(rss "$bin" all "$dir/bench-50000.sgf")
if [ $have_gnugo = 1 ]; then
  peer_rss=$(printf 'loadsgf %s\nquit\n' "$dir/bench-50000.sgf" | rss "$gnugo" --mode gtp)
  echo "  kifuban load + replay of every node + save: ${ours_rss} kB   gnugo loadsgf: ${peer_rss} kB"
else
  echo "  kifuban load + replay of every node + save: ${ours_rss} kB"
fi

echo "scoring:"
"$bin" score "$dir" 2>/dev/null | sed 's/^/  /'  # "RET" lines: the scorer's notes on mixed regions
if [ $have_gnugo = 1 ]; then
  cmds=""
  for i in 0 1 2 3 4; do cmds+="loadsgf $dir/pos$i.sgf"$'\n'"estimate_score"$'\n'; done
  t0=$(now); printf '%squit\n' "$cmds" | "$gnugo" --mode gtp --level 0 >/dev/null; t1=$(now)
  start=$(best3 gnugo_quit)
  awk -v t=$((t1 - t0 - start)) 'BEGIN {
    printf "  gnugo score:    %8.1f us/position (estimate_score at level 0, 5 of the positions)\n", t / 5 / 1e3 }'
fi
