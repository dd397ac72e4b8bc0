#!/bin/bash
# libcalcard: parses and writes back 4000 VTODO objects and a card with a
# 1 MB base64 photo, beside Debian's python3-vobject parsing the same file.
# Usage: bench/libcalcard.sh [BUILD_DIR]   (default: the repository's build/)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bench=$build/libcalcard/tests/calcard_bench
[ -x "$bench" ] || { echo "no $bench: build libcalcard first" >&2; exit 1; }
dir=$(mktemp -d /tmp/calcard-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$bench" make "$dir/bench.vcs"
echo "input: $(stat -c %s "$dir/bench.vcs") bytes"
for run in 1 2 3; do
  "$bench" run "$dir/bench.vcs"
done
# Only the system's interpreter sees the Debian module.
/usr/bin/python3 - "$dir/bench.vcs" <<'PY'
import sys, time
import vobject
path = sys.argv[1]
with open(path, newline="") as f:
    text = f.read()
for run in range(3):
    t0 = time.perf_counter()
    objs = list(vobject.readComponents(text, allowQP=True))
    t1 = time.perf_counter()
    todos = len(objs[0].contents.get("vtodo", []))
    photo = objs[1].photo.value
    # The module cannot serialize a vCard 2.1 photo it has decoded, so only
    # the calendar is written back.
    t2 = time.perf_counter()
    out = objs[0].serialize()
    t3 = time.perf_counter()
    print("python3-vobject: parse %.1f ms, write back the calendar %.1f ms "
          "(%d VTODO, photo of %d bytes)"
          % ((t1 - t0) * 1e3, (t3 - t2) * 1e3, todos, len(photo)))
PY
