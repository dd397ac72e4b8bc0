#!/bin/bash
# Installs the programs and libraries of a build folder into a prefix of the
# caller's own (never a system folder), so that a session can put
# PREFIX/bin on its PATH and find every program where the device has it.
# Prints what it installed, one line a folder: "FOLDER: NAME NAME...".
#
# Usage: scripts/install-programs.sh BUILD PREFIX
#   PREFIX is emptied first.
set -u
build=${1:?usage: install-programs.sh BUILD PREFIX}
prefix=${2:?usage: install-programs.sh BUILD PREFIX}
case $prefix in
/ | /usr | /usr/local | /bin | /lib | /opt)
  echo "install-programs: $prefix is not a prefix of our own" >&2
  exit 1
  ;;
esac
rm -rf "$prefix" && mkdir -p "$prefix" || exit 1
log=$(cmake --install "$build" --prefix "$prefix" 2>&1) || {
  printf '%s\n' "$log" >&2
  exit 1
}
printf '%s\n' "$log" | sed -n 's/^-- \(Installing\|Up-to-date\): //p' |
  while read -r path; do
    rel=${path#"$prefix"/}
    printf '%s %s\n' "$(dirname "$rel")" "$(basename "$rel")"
  done | sort | awk '$1 != dir { if (dir != "") print line; dir = $1; line = dir ":" }
                     { line = line " " $2 } END { if (dir != "") print line }'
