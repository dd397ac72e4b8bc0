# The library needs the C library alone and exports exactly its public calls.
# Usage: exports.sh LIBSOLOEXEC.so
set -u
lib=$1
fails=0
needed=$(readelf -dW "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
if [ "$needed" != "libc.so.6" ]; then
  echo "FAIL: NEEDED is [$needed], want libc.so.6 alone"
  fails=1
fi
# Defined (not UND) global or weak symbols of the dynamic table.
exported=$(readelf --dyn-syms -W "$lib" |
  awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && $8 != "" && $4 != "SECTION" && $4 != "FILE" {print $4, $8}' |
  grep -v ' _init$\| _fini$' | sort)
want=$(printf '%s\n' "FUNC rerun" "FUNC rerun_or_run" "FUNC soloexec_callback" \
  "FUNC soloexec_dispatch" "FUNC soloexec_fd" | sort)
if [ "$exported" != "$want" ]; then
  echo "FAIL: exported symbols:"
  echo "$exported"
  fails=1
fi
if readelf -dW "$lib" | grep -q 'TEXTREL'; then
  echo "FAIL: text relocations"
  fails=1
fi
[ $fails -eq 0 ] && echo "libc only; exports: $(echo $want)"
exit $fails
