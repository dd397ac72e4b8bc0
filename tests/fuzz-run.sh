#!/bin/bash
# A bounded libFuzzer run (organiser_fuzz in cmake/testing.cmake).
# Usage: fuzz-run.sh FUZZER ARTIFACT_DIR RUNS SECONDS [-flag=value...] [CORPUS_DIR]
# New inputs go to a private work folder (the first folder libFuzzer is given), never into the source tree; a
# crash leaves its input in ARTIFACT_DIR, to be copied into the corpus as a
# regression input. The test run is the same every time (a fixed seed and
# number of runs, cut at SECONDS), so it fails only on a change of the code.
# A long random run by hand: ORGANISER_FUZZ_SECONDS=600 (no limit on runs,
# a random seed); ORGANISER_FUZZ_RUNS and ORGANISER_FUZZ_SEED set those.
source "$(dirname "$0")/checks.sh" || exit 1
set -u
fuzzer=$1 artifacts=$2 runs=$3 seconds=$4
shift 4
seed=1
if [ -n "${ORGANISER_FUZZ_SECONDS:-}" ]; then
  seconds=$ORGANISER_FUZZ_SECONDS runs=-1 seed=0
fi
runs=${ORGANISER_FUZZ_RUNS:-$runs} seed=${ORGANISER_FUZZ_SEED:-$seed}
flags=() dirs=()
for arg in "$@"; do
  case $arg in -*) flags+=("$arg") ;; *) dirs+=("$arg") ;; esac
done
work_dir
mkdir -p "$artifacts"
"$fuzzer" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "${flags[@]}" "$work" "${dirs[@]}" 2>"$work/log"
rc=$?
tail -n 25 "$work/log"
expect "$rc" 0 "the fuzzer's exit status (a crash leaves its input in $artifacts)"
finish
