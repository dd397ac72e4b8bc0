#!/bin/bash
# Installs what is needed, builds everything twice (plain and with
# AddressSanitizer/UndefinedBehaviorSanitizer) and runs every test of both.
# COMPONENTS (a semicolon list of component folders) limits all three steps
# to those components; empty or unset means all of them.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/setup.sh" || exit 1
jobs=$(nproc)
set -e
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPONENTS="${COMPONENTS:-}" >/dev/null
cmake --build build -j"$jobs" >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DCOMPONENTS="${COMPONENTS:-}" >/dev/null
cmake --build build-asan -j"$jobs" >/dev/null
set +e
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "== sanitizer build"
ctest --test-dir build-asan -j"$jobs" --output-on-failure -LE 'bench|nosan'
rc_asan=$?
echo "== plain build"
ctest --test-dir build -j"$jobs" --output-on-failure -LE bench
rc=$?
[ $rc -eq 0 ] && [ $rc_asan -eq 0 ]
