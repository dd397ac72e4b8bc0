# Shared timing and printing of the benchmarks: sourced by every bench/*.sh.
#
#   source "$(dirname "$0")/lib.sh"
#   bench_ns_enter NAME PROGRAM "$@"  # benchmarks in private namespaces
#   bench_init BUILD                  # finds the timer, $BENCH_RUNS (>= 5)
#   bench_need NAME PROGRAM...        # ends the script unless all are built
#   bench_method "whole processes ..."  # the one line above a pair
#   bench_fs DIR                      # the file system type that holds DIR
#   bench_head ITEM-UNIT
#   bench_time SIDE [:: SIDE]...      # benchtime's lines into BT[0], BT[1]...
#   bench_row LABEL ITEMS "${BT[0]}"  # min and median, and per item
#   bench_ratio "${BT[0]}" "${BT[1]}" [GOAL [LABEL]]  # of medians, of minimums
#   bench_beyond LABEL ITEMS "${BT[0]}" "${BT[2]}"  # less a start-up run
#
# A side's line is "<wall min ns> <wall median ns> <cpu min ns> <cpu median
# ns> <max RSS KiB>", as bench/benchtime prints it for whole processes;
# bench_stats makes the same line from the run times that a side measured
# inside its own process (one nanosecond figure a line), so both kinds
# print alike. Rows take wall time unless BENCH_CLOCK=cpu.

# bench_ns_enter NAME PROGRAM ARG...: with the benchmark's own arguments
# (nothing, or a build folder) checks that BUILD/PROGRAM is built and re-runs
# the script in private mount and network namespaces (tests/private-ns.sh,
# sourced by the caller); inside, sets build to the build folder.
bench_ns_enter() {
  local name=$1 program=$2
  shift 2
  if [ "${1:-}" != --inside ]; then
    build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
    bench_need "$name" "$build/$program"
    private_ns_enter -m -n -- "$build"
  fi
  private_ns_enter -m -n -- "$@"
  build=$2
}

# bench_init BUILD: sets BENCHTIME and BENCH_RUNS (default 5, never fewer).
bench_init() {
  BENCHTIME=$1/bench/benchtime
  bench_need bench "$BENCHTIME"
  BENCH_RUNS=${BENCH_RUNS:-5}
  [ "$BENCH_RUNS" -ge 5 ] 2>/dev/null || BENCH_RUNS=5
  BENCH_CLOCK=wall
}

# bench_need NAME PROGRAM...: ends the script with "NAME: PROGRAM not built"
# for the first PROGRAM that is not an executable.
bench_need() {
  local name=$1 program
  shift
  for program; do
    [ -x "$program" ] || {
      echo "$name: $program not built" >&2
      exit 1
    }
  done
}

# bench_method TEXT: the line that says how the pair below it was timed.
bench_method() {
  echo "method: $*"
}

# bench_fs DIR: the type of the file system that holds DIR (findmnt, or
# stat when findmnt finds nothing), for the method line of a benchmark whose
# timed side syncs what it writes: the figure depends on it.
bench_fs() {
  local t
  t=$(findmnt -n -o FSTYPE -T "$1" 2>/dev/null) || t=
  [ -n "$t" ] || t=$(stat -f -c %T "$1" 2>/dev/null) || t=
  echo "${t:-unknown}"
}

# bench_head UNIT: the column heads of the rows below; per-item costs are
# microseconds per UNIT.
bench_head() {
  printf '  %-44s %9s %11s %11s %14s %14s\n' side items "ms min" "ms median" \
    "us/$1 min" "us/$1 med"
}

# bench_time SIDE [:: SIDE]...: runs benchtime with BENCH_RUNS runs; BT[i]
# is side i's line. Ends the script when a side fails, or when what came
# back is not one line of five numbers for each side (a row or ratio would
# take its figures from another side's line).
bench_time() {
  local out arg sides=1
  for arg; do [ "$arg" != :: ] || sides=$((sides + 1)); done
  out=$("$BENCHTIME" "$BENCH_RUNS" "$@") || {
    echo "bench: a timed side failed: $*" >&2
    exit 1
  }
  mapfile -t BT <<<"$out"
  if [ ${#BT[@]} != $sides ] ||
    printf '%s\n' "${BT[@]}" | grep -qvE '^[0-9]+( [0-9]+){4}$'; then
    printf 'bench: for %d sides the timer printed:\n%s\n' $sides "$out" >&2
    exit 1
  fi
}

# bench_stats: nanosecond run times on standard input, one a line, to a
# side's line (the times stand for both clocks; no RSS: 0). Lines that are
# not a number (blank ones) are no run; none at all is a failure.
bench_stats() {
  awk '$0 ~ /^[ \t]*[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?[ \t]*$/ { print $1 }' |
    sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f %.0f %.0f %.0f 0\n", v[1], m, v[1], m }'
}

# bench_row LABEL ITEMS LINE: one side's minimum and median, in all and per
# item.
bench_row() {
  awk -v l="$1" -v n="$2" -v line="$3" -v clock="$BENCH_CLOCK" 'BEGIN {
    split(line, f, " ")
    lo = clock == "cpu" ? f[3] : f[1]; md = clock == "cpu" ? f[4] : f[2]
    printf "  %-44s %9s %11.3f %11.3f %14.4f %14.4f\n", l, n, lo / 1e6, md / 1e6,
      lo / 1e3 / n, md / 1e3 / n }'
}

# bench_ratio OURS PEER [GOAL [LABEL]]: two ratios, ours over the peer: of
# the two medians and of the two minimums. They are not the median and the
# minimum of a set of ratios: the ratio of the minimums is the larger
# whenever the peer's runs spread more than ours.
bench_ratio() {
  awk -v a="$1" -v b="$2" -v goal="${3:-}" -v clock="$BENCH_CLOCK" \
    -v label="${4:-ratio ours / peer}" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    i = clock == "cpu" ? 3 : 1
    printf "  %-44s of medians %.3g, of minimums %.3g%s\n", label,
      x[i + 1] / y[i + 1], x[i] / y[i], goal == "" ? "" : "   (goal " goal ")" }'
}

# bench_beyond LABEL ITEMS LINE START: the work beyond start-up per item,
# from the minimums of a run over ITEMS and of a start-up run (START) timed
# beside it. Never below zero: a difference within the start-up's own spread
# (its median less its minimum) is shown as noise.
bench_beyond() {
  awk -v l="$1" -v n="$2" -v a="$3" -v b="$4" -v clock="$BENCH_CLOCK" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    i = clock == "cpu" ? 3 : 1
    d = x[i] - y[i]; spread = y[i + 1] - y[i]
    if (d <= spread)
      printf "  %-44s %9s %11s %11s %14s %14s\n", l, n, "", "", "< noise", ""
    else
      printf "  %-44s %9s %11.3f %11s %14.4f %14s\n", l, n, d / 1e6, "", d / 1e3 / n, "" }'
}

# bench_ms LINE: the median in milliseconds (for notes in the text).
bench_ms() {
  awk -v line="$1" 'BEGIN { split(line, f, " "); printf "%.3f", f[2] / 1e6 }'
}
