#!/bin/bash
# The shared object needs the C library alone and exports exactly the
# public operations.
# Usage: exports_test.sh LIBCALCARD.so EXPORTS.txt
source "$(dirname "$0")/../../tests/checks.sh" || exit 1
set -u
lib=$1 expected=$2
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
expect "$needed" "libc.so.6" "NEEDED entries"
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRW]$/ {print $3}' |
  sed 's/@.*//' | grep -v '^CALCARD_1$' | sort -u)
expect "$exported" "$(sort -u "$expected")" "exported symbols against $expected"
finish
