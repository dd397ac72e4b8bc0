# The library needs the C library alone and exports exactly its public calls.
# Usage: exports.sh LIBSOLOEXEC.so
source "$(dirname "$0")/../../tests/checks.sh" || exit 1
set -u
lib=$1
needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
expect "$needed" "libc.so.6" "NEEDED entries"
# Defined (not UND) global or weak symbols of the dynamic table.
exported=$(readelf --dyn-syms -W "$lib" |
  awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && $8 != "" && $4 != "SECTION" && $4 != "FILE" {print $4, $8}' |
  grep -v ' _init$\| _fini$' | sort)
want=$(printf '%s\n' "FUNC rerun" "FUNC rerun_or_run" "FUNC soloexec_callback" \
  "FUNC soloexec_dispatch" "FUNC soloexec_fd" | sort)
expect "$exported" "$want" "exported symbols"
check "no text relocations" eval '! readelf -dW "$lib" | grep -q TEXTREL'
finish
