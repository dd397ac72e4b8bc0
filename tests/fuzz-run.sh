#!/bin/bash
# A bounded libFuzzer run (organiser_fuzz in cmake/testing.cmake).
# Usage: fuzz-run.sh FUZZER ARTIFACT_DIR RUNS_DIR RUNS SECONDS [-flag=value...] [CORPUS_DIR]
# The test run is the same every time (a fixed seed and number of runs, cut
# at SECONDS), so it fails only on a change of the code. A long random run
# by hand: ORGANISER_FUZZ_SECONDS=600 (no limit on runs, a random seed);
# ORGANISER_FUZZ_RUNS and ORGANISER_FUZZ_SEED set those.
#
# Every run prints its seed first. Its whole log and the inputs it found
# (libFuzzer's first corpus folder, empty at the start, so never the source
# tree) stay in RUNS_DIR/seed-<seed>/ (log, corpus/) until a run with the
# same seed; the last lines print how to run it again. A crash leaves its
# input in ARTIFACT_DIR, to be copied into the corpus as a regression input.
source "$(dirname "$0")/checks.sh" || exit 1
set -u
fuzzer=$1 artifacts=$2 runs_dir=$3 runs=$4 seconds=$5
shift 5
seed=1
if [ -n "${ORGANISER_FUZZ_SECONDS:-}" ]; then
  seconds=$ORGANISER_FUZZ_SECONDS runs=-1 seed=
fi
runs=${ORGANISER_FUZZ_RUNS:-$runs} seed=${ORGANISER_FUZZ_SEED:-$seed}
# libFuzzer takes 0 for a seed of its own choosing, which it only logs: the
# random seed is chosen here (1 to 2^31 - 1) and printed before the run.
case $seed in
  "" | 0) seed=$(($(od -An -N4 -tu4 /dev/urandom) % 2147483647 + 1)) ;;
  *[!0-9]*) fatal "ORGANISER_FUZZ_SEED: not a number: $seed" ;;
esac
flags=() dirs=()
for arg in "$@"; do
  case $arg in -*) flags+=("$arg") ;; *) dirs+=("$arg") ;; esac
done
run=$runs_dir/seed-$seed
echo "fuzz-run: seed $seed, runs $runs, at most $seconds s; log and new inputs in $run"
rm -rf "$run"
mkdir -p "$run/corpus" "$artifacts" || exit 1
"$fuzzer" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "${flags[@]}" "$run/corpus" "${dirs[@]}" 2>"$run/log"
rc=$?
tail -n 25 "$run/log"
done=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$run/log" | tail -n 1)
echo "fuzz-run: seed $seed; $(ls "$run/corpus" | wc -l) new inputs in $run/corpus, the whole log in $run/log"
echo "fuzz-run: again: ORGANISER_FUZZ_SEED=$seed ORGANISER_FUZZ_RUNS=${done:-$runs}" \
  "ORGANISER_FUZZ_SECONDS=$seconds"
expect "$rc" 0 "the fuzzer's exit status (a crash leaves its input in $artifacts)"
finish
