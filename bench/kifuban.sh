#!/bin/bash
# Go recorder beside GNU Go. Records of 1,000, 10,000 and 100,000 nodes (a
# main line with a ten-move branch at every node): one process of ours
# loads the file R times, replays its main line and saves the record again
# each time; one gnugo process reads R loadsgf commands (each reads the
# whole file and plays the main line). Both are whole processes from one C
# timer (bench/benchtime), interleaved with a start-up run of each (ours
# with no work, gnugo with "quit" alone). Then ours alone replays every
# node; positions are scored by both, again whole processes beside a
# start-up run; peak memory (maximum resident size) of the timed processes.
# Each save syncs its file, so the method line names the file system of the
# folder the records are written in.
# Usage: bench/kifuban.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
source "$here/lib.sh"
bench_init "$build"
bin=$build/games/kifuban/tests/kifuban_bench
gnugo=/usr/games/gnugo
bench_need kifuban.sh "$bin"
[ -x "$gnugo" ] || { echo "kifuban.sh: $gnugo not installed (package gnugo)" >&2; exit 1; }
dir=$(mktemp -d /tmp/kifuban-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
echo quit >"$dir/quit.gtp"

bench_method "whole processes (bench/benchtime: fork, exec, wait; monotonic clock), the four" \
  "sides interleaved, $BENCH_RUNS runs each; input: the same record; ours load + main line +" \
  "save, gnugo loadsgf; per node and load; beyond start-up: minimum less the start-up's;" \
  "ours saves as the program does, syncing the file (fsync) before it replaces the old" \
  "one, in $dir on $(bench_fs "$dir")"
bench_head node
for n in 1000 10000 100000; do
  f=$dir/bench-$n.sgf
  "$bin" make "$f" "$n" | sed 's/^/  -- /'
  r=$((200000 / n))
  : >"$dir/load.gtp"
  for ((i = 0; i < r; i++)); do echo "loadsgf $f" >>"$dir/load.gtp"; done
  echo quit >>"$dir/load.gtp"
  moves=$("$bin" main "$f" | sed 's/^main line: \([0-9]*\) moves.*/\1/')
  bench_time "$bin" main "$f" $r "$dir/saved.sgf" :: -i "$dir/load.gtp" "$gnugo" --mode gtp :: \
    -k -e /dev/null "$bin" :: -i "$dir/quit.gtp" "$gnugo" --mode gtp
  bench_row "kifuban load + main line + save (x$r)" $((n * r)) "${BT[0]}"
  bench_row "peer: gnugo loadsgf (x$r; $moves main-line moves)" $((n * r)) "${BT[1]}"
  bench_ratio "${BT[0]}" "${BT[1]}" "<= 0.5"
  bench_beyond "kifuban beyond start-up" $((n * r)) "${BT[0]}" "${BT[2]}"
  bench_beyond "gnugo beyond start-up" $((n * r)) "${BT[1]}" "${BT[3]}"
  awk -v a="${BT[0]}" -v b="${BT[1]}" 'BEGIN { split(a, x, " "); split(b, y, " ")
    printf "  peak memory (max RSS): kifuban %d KiB, gnugo %d KiB\n", x[5], y[5] }'
done

echo "method: ours alone, inside one process (gettimeofday), one run; every node (gnugo replays no variations)"
for n in 1000 10000 100000; do
  printf '  %6d nodes: ' "$n"
  "$bin" all "$dir/bench-$n.sgf"
done

# The scorer writes the first five of its positions for gnugo.
"$bin" score "$dir" 5 >/dev/null 2>&1
: >"$dir/score.gtp"
for i in 0 1 2 3 4; do printf 'loadsgf %s\nestimate_score\n' "$dir/pos$i.sgf" >>"$dir/score.gtp"; done
echo quit >>"$dir/score.gtp"
bench_method "whole processes (bench/benchtime, as above), the four sides interleaved," \
  "$BENCH_RUNS runs each; ours makes and scores 1,000 random positions, gnugo loads and" \
  "estimates five of them (level 0); beyond start-up: minimum less the start-up's"
bench_head position
bench_time -e /dev/null "$bin" score "$dir" 1000 :: \
  -i "$dir/score.gtp" "$gnugo" --mode gtp --level 0 :: \
  -e /dev/null "$bin" score "$dir/none" 0 :: -i "$dir/quit.gtp" "$gnugo" --mode gtp --level 0
bench_row "kifuban make + score" 1000 "${BT[0]}"
bench_row "peer: gnugo loadsgf + estimate_score" 5 "${BT[1]}"
bench_beyond "kifuban beyond start-up" 1000 "${BT[0]}" "${BT[2]}"
bench_beyond "gnugo beyond start-up" 5 "${BT[1]}" "${BT[3]}"
