#!/bin/bash
# The shared object needs the C library alone and exports exactly the
# public operations.
# Usage: exports_test.sh LIBCALCARD.so EXPORTS.txt
set -eu
lib=$1 expected=$2
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
  echo "NEEDED is not libc alone:"; echo "$needed"; exit 1
fi
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRW]$/ {print $3}' \
  | sed 's/@.*//' | grep -v '^CALCARD_1$' | sort -u)
if ! diff <(echo "$exported") <(sort -u "$expected"); then
  echo "exported symbols differ from $expected (< exported, > expected)"; exit 1
fi
echo "NEEDED: $needed; $(echo "$exported" | wc -l) symbols exported"
