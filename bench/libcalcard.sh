#!/bin/bash
# libcalcard beside Debian's python3-vobject, the same work on both sides:
# calendars of 1k, 4k, 16k and 100k VTODOs parsed, and parsed and written
# back into memory; then a card with a 1 MB base64 photo on its own.  Each
# figure is the best of a few runs in one process, in processor time (the
# wall clock of a loaded machine also counts waits for a processor); peak
# memory (maximum resident size) is that process's.  Figures only: nothing
# fails on time.
# Usage: bench/libcalcard.sh [BUILD_DIR]   (default: the repository's build/)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bench=$build/libcalcard/tests/calcard_bench
[ -x "$bench" ] || { echo "no $bench: build libcalcard first" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/calcard-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The peer: only the system's interpreter sees the Debian module.
cat >"$dir/peer.py" <<'PY'
import resource, sys, time
import vobject
path, runs, write = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "write"
with open(path, newline="") as f:
    text = f.read()
best = None
for run in range(runs):
    t0 = time.process_time()
    objs = list(vobject.readComponents(text, allowQP=True))
    if write:
        out = "".join(o.serialize() for o in objs)
    t = time.process_time() - t0
    best = t if best is None else min(best, t)
o = objs[0]
n = len(o.contents.get("vtodo", [])) if o.name == "VCALENDAR" else len(o.photo.value)
print("%.3f %d %d" % (best * 1e3, n, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
PY

# side OURS|PEER parse|write FILE RUNS: "<ms> <objects> <KiB>"
side() {
  if [ "$1" = ours ]; then "$bench" "$2" "$3" "$4"; else /usr/bin/python3 "$dir/peer.py" "$3" "$4" "$2"; fi
}

echo "processor time, best of runs; peer = python3-vobject; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-7s %-11s %10s %9s %10s %9s %7s %8s %8s\n' input work "ours ms" "us/obj" \
  "peer ms" "us/obj" "peer/us" "ours KiB" "peer KiB"
row() { # LABEL WORK FILE RUNS PEER_RUNS
  local ms n kib pms pn pkib
  read -r ms n kib <<<"$(side ours "$2" "$3" "$4")"
  read -r pms pn pkib <<<"$(side peer "$2" "$3" "$5")"
  [ "$n" = "$pn" ] || echo "note: ours read $n, the peer $pn"
  awk -v l="$1" -v w="$2" -v ms="$ms" -v n="$n" -v pms="$pms" -v kib="$kib" -v pkib="$pkib" 'BEGIN {
    printf "%-7s %-11s %10.2f %9.3f %10.1f %9.2f %6.1fx %8d %8d\n", l, w, ms, ms * 1000 / n,
      pms, pms * 1000 / n, pms / ms, kib, pkib }'
}
for n in 1000 4000 16000 100000; do
  "$bench" todos $n "$dir/todos-$n.vcs"
  runs=5 peer_runs=3
  [ $n -ge 16000 ] && peer_runs=1 && runs=3
  for work in parse write; do
    row "${n} VTODO" "$work" "$dir/todos-$n.vcs" $runs $peer_runs
  done
done
"$bench" photo "$dir/photo.vcf"
echo "photo: a card with a 1 MB base64 photo ($(stat -c %s "$dir/photo.vcf") bytes; us/obj is per decoded KiB)"
read -r ms n kib <<<"$(side ours parse "$dir/photo.vcf" 5)"
read -r pms pn pkib <<<"$(side peer parse "$dir/photo.vcf" 3)"
awk -v ms="$ms" -v n="$n" -v pms="$pms" -v kib="$kib" -v pkib="$pkib" 'BEGIN {
  printf "%-7s %-11s %10.2f %9.3f %10.1f %9.2f %6.1fx %8d %8d\n", "photo", "parse", ms,
    ms * 1024 / n * 1000 / 1000, pms, pms * 1024 / n, pms / ms, kib, pkib }'
