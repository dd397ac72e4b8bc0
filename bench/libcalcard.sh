#!/bin/bash
# libcalcard beside Debian's python3-vobject, the same work on both sides:
# calendars of 1k, 10k and 100k VTODOs and address books of 1k, 4k, 10k and
# 100k vCards read from their file and parsed, and parsed and written back
# into memory; then a card with a 1 MB base64 photo parsed. Both sides time
# each run inside their own process in processor time (the wall clock of a
# loaded machine also counts waits for a processor), the same number of
# runs each; the peer once with its default value transformation and once
# with transform=False (no conversion of values to Python types). Peak
# memory (maximum resident size) is that process's. Figures only: nothing
# fails on time.
# vobject takes about half a minute a run at 100k objects, so the whole
# benchmark runs some ten minutes; CALCARD_BENCH_MAX (default 100000) skips
# the inputs of more objects.
# Usage: bench/libcalcard.sh [BUILD_DIR]   (default: the repository's build/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
source "$here/lib.sh"
bench_init "$build"
BENCH_CLOCK=cpu
bench=$build/libcalcard/tests/calcard_bench
bench_need "libcalcard bench" "$bench"
dir=$(mktemp -d "${TMPDIR:-/tmp}/calcard-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
max=${CALCARD_BENCH_MAX:-100000}

# The peer, timed as calcard_bench times itself: the file's reading and
# parsing, then the writing. Only the system's interpreter sees the module.
cat >"$dir/peer.py" <<'PY'
import resource, sys, time
import vobject
path, runs, transform, write = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4] == "1"
parse_ns, write_ns = [], []
for run in range(runs):
    t0 = time.process_time_ns()
    with open(path, newline="") as f:
        objs = list(vobject.readComponents(f.read(), allowQP=True, transform=transform))
    t1 = time.process_time_ns()
    if write:
        out = "".join(o.serialize() for o in objs)
    t2 = time.process_time_ns()
    parse_ns.append(t1 - t0)
    write_ns.append(t2 - t0)
n = 0
for o in objs:
    if o.name == "VCALENDAR":
        n += len(o.contents.get("vtodo", []))
    elif "photo" in o.contents:
        n = -1
    else:
        n += 1
print("parse", *parse_ns)
print("write", *write_ns)
print("objects", n, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
PY

# side ours|peer|raw FILE WRITE: runs one side, leaving its parse and write
# lines (lib.sh's form) and its counts in $dir/<side>.{parse,write,objects}.
side() {
  local out
  case $1 in
  ours) out=$("$bench" time "$2" "$BENCH_RUNS") ;;
  peer) out=$(/usr/bin/python3 "$dir/peer.py" "$2" "$BENCH_RUNS" 1 "$3") ;;
  raw) out=$(/usr/bin/python3 "$dir/peer.py" "$2" "$BENCH_RUNS" 0 "$3") ;;
  esac
  for w in parse write; do
    sed -n "s/^$w //p" <<<"$out" | tr ' ' '\n' | bench_stats >"$dir/$1.$w"
  done
  sed -n 's/^objects //p' <<<"$out" >"$dir/$1.objects"
}

# rows LABEL N WORK...: the three sides' rows and ratios for each work.
rows() {
  local label=$1 n=$2 w
  shift 2
  for w in "$@"; do
    local what=parse
    [ $w = write ] && what="parse + write"
    bench_row "$label, $what: libcalcard" "$n" "$(cat "$dir/ours.$w")"
    bench_row "  peer: vobject" "$n" "$(cat "$dir/peer.$w")"
    bench_row "  peer: vobject, transform=False" "$n" "$(cat "$dir/raw.$w")"
    bench_ratio "$(cat "$dir/ours.$w")" "$(cat "$dir/peer.$w")"
    bench_ratio "$(cat "$dir/ours.$w")" "$(cat "$dir/raw.$w")" "" "ratio ours / peer, transform=False"
  done
  read -r n1 kib <"$dir/ours.objects"
  read -r n2 pkib <"$dir/peer.objects"
  read -r n3 rkib <"$dir/raw.objects"
  [ "$n1" = "$n2" ] && [ "$n1" = "$n3" ] || [ "$n2" = -1 ] ||
    echo "  note: ours read $n1 objects, the peer $n2 and $n3"
  echo "  peak memory (max RSS): ours $kib KiB, peer $pkib KiB, transform=False $rkib KiB"
}

bench_method "processor time of each run inside its own process (CLOCK_PROCESS_CPUTIME_ID," \
  "Python's process_time_ns), $BENCH_RUNS runs each side; input: the same file; load average:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
bench_head object
for n in 1000 10000 100000; do
  [ $n -le "$max" ] || { echo "  ($n VTODOs skipped: CALCARD_BENCH_MAX=$max)"; continue; }
  "$bench" todos $n "$dir/todos-$n.vcs"
  for s in ours peer raw; do side $s "$dir/todos-$n.vcs" 1; done
  rows "$n VTODOs" $n parse write
done
for n in 1000 4000 10000 100000; do
  [ $n -le "$max" ] || { echo "  ($n vCards skipped: CALCARD_BENCH_MAX=$max)"; continue; }
  "$bench" cards $n "$dir/cards-$n.vcf"
  for s in ours peer raw; do side $s "$dir/cards-$n.vcf" 1; done
  rows "$n vCards" $n parse write
done
"$bench" photo "$dir/photo.vcf"
# vobject cannot write the photo card back, so it is parsed only.
for s in ours peer raw; do side $s "$dir/photo.vcf" 0; done
echo "  -- a card with a 1 MB base64 photo ($(stat -c %s "$dir/photo.vcf") bytes), per decoded KiB:"
rows "photo" 1024 parse
