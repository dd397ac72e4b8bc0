#!/bin/bash
# tests/fuzz-run.sh with a small fuzz target (fuzz_probe.c): every run
# prints its seed, keeps its whole log and the inputs it found under the
# runs folder, and a random run is repeated from the
# line it prints (the same seed and count, nearly every input the same);
# a crash fails the run and leaves its input.
# Usage: fuzz_run_test.sh FUZZER
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
fuzzer=$1
work_dir
runs=$work/runs art=$work/artifacts
unset ORGANISER_FUZZ_SECONDS ORGANISER_FUZZ_RUNS ORGANISER_FUZZ_SEED

# fuzz [VAR=VALUE...]: fuzz-run.sh over 2000 inputs, at most 60 s; $out,
# $rc, and $seed as the first line printed it.
fuzz() {
  out=$(env "$@" bash "$here/fuzz-run.sh" "$fuzzer" "$art" "$runs" 2000 60 2>&1)
  rc=$?
  seed=$(sed -n '1s/^fuzz-run: seed \([0-9]*\),.*/\1/p' <<<"$out")
}
# inputs SEED: the names of the inputs the run with SEED found.
inputs() { ls "$runs/seed-$1/corpus" | tr '\n' ' '; }
# done_runs SEED: the number of inputs the run with SEED ran.
done_runs() { sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$runs/seed-$1/log" | tail -n 1; }

fuzz
expect "$rc" 0 "fixed seed: passes"
expect "$seed" 1 "fixed seed: printed first"
check "fixed seed: the whole log kept" grep -q '^INFO: Seed: 1$' "$runs/seed-1/log"
check "fixed seed: found inputs kept" test -n "$(inputs 1)"
first=$(inputs 1)
touch "$runs/seed-1/corpus/left-over"
fuzz
expect "$(inputs 1)" "$first" "fixed seed again: the same inputs, nothing of the run before"

fuzz ORGANISER_FUZZ_SECONDS=60 ORGANISER_FUZZ_RUNS=3000
random=$seed
expect "$rc" 0 "random seed: passes"
check "random seed: printed first, a seed of its own" test -n "$random" -a "$random" != 0
check "random seed: the one libFuzzer ran" grep -q "^INFO: Seed: $random$" "$runs/seed-$random/log"
found=$(inputs "$random")
first_done=$(done_runs "$random")
again=$(sed -n 's/^fuzz-run: again: //p' <<<"$out")
check "random seed: the line to run it again" grep -q "ORGANISER_FUZZ_SEED=$random " <<<"$again"
# shellcheck disable=SC2086 # the printed line is words of VAR=VALUE
fuzz $again
expect "$seed" "$random" "run again: the same seed"
expect "$(done_runs "$random")" "$first_done" "run again: as many inputs run"
# On a busy machine libFuzzer does not repeat a run exactly: it can add or
# miss an input or two, where a run of another seed shares next to none.
same=$(comm -12 <(tr ' ' '\n' <<<"$found" | sort) <(inputs "$random" | tr ' ' '\n' | sort) | grep -c .)
total=$(tr ' ' '\n' <<<"$found" | grep -c .)
check "run again: most of the same inputs ($same of $total)" test $((2 * same)) -gt "$total"

fuzz FUZZ_PROBE_ABORT=1
check "a crash: fails" test "$rc" != 0
check "a crash: its input left in the artifact folder" test -n "$(ls "$art")"
check "a crash: the log kept" grep -q 'deadly signal' "$runs/seed-1/log"
finish
