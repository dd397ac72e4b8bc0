#!/bin/bash
# bench/lib.sh's figures from fixed lines, nothing timed: the minimum and
# median of run times in any order, rows and ratios taking each figure from
# its own field of its own side's line, for both clocks, and the timer's
# output refused when it is not one line of numbers for each side.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/checks.sh" || exit 1
source "$here/../lib.sh" || exit 1
work_dir

# stats | run times (one a line where the text has ',') | line
while IFS='|' read -r what times line; do
  expect "$(tr ',' '\n' <<<"$times" | bench_stats)" "$line" "bench_stats: $what"
done <<'CASES'
one run|5|5 5 5 5 0
sorted|10,20,30|10 20 10 20 0
unsorted, odd count|30,10,20,50,40|10 30 10 30 0
unsorted, even count|40,10,30,20|10 25 10 25 0
digits of different lengths|1000000000,999999999,20000000000|999999999 1000000000 999999999 1000000000 0
blank lines are no runs|,30,,10,20,|10 20 10 20 0
exponent notation|2e+06,1500000,1e6|1000000 1500000 1000000 1500000 0
CASES
check "bench_stats: no run at all fails" eval '! printf "\n\n" | bench_stats >/dev/null'

# Two sides: ours spreads little, the peer much, so the ratio of the
# minimums is above the ratio of the medians.
ours="4000000 5000000 3000000 4500000 900"
peer="1000000 2500000 2000000 3000000 800"
row() { bench_row "$1" 10 "$2" | awk '{ print $(NF - 3), $(NF - 2), $(NF - 1), $NF }'; }
BENCH_CLOCK=wall
expect "$(row ours "$ours")" "4.000 5.000 400.0000 500.0000" "bench_row wall: min, median, per item"
expect "$(bench_ratio "$ours" "$peer")" \
  "  $(printf '%-44s' 'ratio ours / peer') of medians 2, of minimums 4" "bench_ratio wall: both named"
expect "$(bench_ratio "$ours" "$peer" "<= 3" "ratio x" | sed 's/  */ /g')" \
  " ratio x of medians 2, of minimums 4 (goal <= 3)" "bench_ratio: label and goal"
BENCH_CLOCK=cpu
expect "$(row ours "$ours")" "3.000 4.500 300.0000 450.0000" "bench_row cpu: the cpu fields"
expect "$(bench_ratio "$ours" "$peer" | sed 's/  */ /g')" \
  " ratio ours / peer of medians 1.5, of minimums 1.5" "bench_ratio cpu: the cpu fields"
BENCH_CLOCK=wall
start="1000000 1500000 900000 1000000 0"
expect "$(bench_beyond x 10 "$ours" "$start" | awk '{ print $3, $4 }')" "3.000 300.0000" \
  "bench_beyond: minimum less the start-up's"
expect "$(bench_beyond x 10 "1200000 1300000 0 0 0" "$start" | awk '{ print $3, $4 }')" "< noise" \
  "bench_beyond: within the start-up's spread"

# bench_time with a stand-in timer printing what the case gives; each case
# runs in a subshell, since a refusal ends the script.
cat >"$work/timer" <<'TIMER'
#!/bin/bash
printf '%b' "$TIMER_OUT"
TIMER
chmod +x "$work/timer"
export BENCHTIME=$work/timer BENCH_RUNS=5
# case | TIMER_OUT | sides | status
while IFS='|' read -r what out sides status; do
  if [ "$sides" = 2 ]; then set -- a :: b; else set -- a :: b :: c; fi
  got=$(TIMER_OUT=$out bash -c 'source "$1"; shift; bench_time "$@"; echo "${BT[1]}"' \
    _ "$here/../lib.sh" "$@" 2>/dev/null)
  expect "$?" "$status" "bench_time: $what"
  [ "$status" != 0 ] || expect "$got" "5 6 7 8 9" "bench_time: $what: the second side's line"
done <<'CASES'
a line for each side|1 2 3 4 5\n5 6 7 8 9\n|2|0
a line missing|1 2 3 4 5\n5 6 7 8 9\n|3|1
a line too many|note\n1 2 3 4 5\n5 6 7 8 9\n|2|1
a line that is no figures|1 2 3 4 5\nbusy 6 7 8 9\n|2|1
CASES
finish
