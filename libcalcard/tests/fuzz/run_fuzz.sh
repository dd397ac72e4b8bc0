#!/bin/bash
# A bounded libFuzzer run of the parser, seeded from the corpus.
# Usage: run_fuzz.sh FUZZER CORPUS_DIR DICT ARTIFACT_DIR
# New inputs go to a private work folder, never into the source tree; a
# crash leaves its input in ARTIFACT_DIR, to be copied into the corpus as a
# regression input.
# The test run is the same every time (a fixed seed and number of runs, with
# a time limit above them), so it can only fail on a change of the code; a
# longer random campaign by hand:
#   CALCARD_FUZZ_SEED=0 CALCARD_FUZZ_RUNS=-1 CALCARD_FUZZ_SECONDS=600 ctest -R calcard_fuzz
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
set -u
fuzzer=$1 corpus=$2 dict=$3 artifacts=$4
work_dir
mkdir -p "$artifacts"
"$fuzzer" -seed="${CALCARD_FUZZ_SEED:-1}" -runs="${CALCARD_FUZZ_RUNS:-60000}" \
  -max_total_time="${CALCARD_FUZZ_SECONDS:-60}" -timeout=10 \
  -rss_limit_mb=2048 -max_len=8192 -dict="$dict" \
  -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$work" "$corpus" 2>"$work/log"
rc=$?
tail -n 25 "$work/log"
expect "$rc" 0 "the fuzzer's exit status (a crash leaves its input in $artifacts)"
finish
