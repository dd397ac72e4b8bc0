#!/bin/bash
# Installs the programs and libraries of a build folder into a prefix of the
# caller's own (never a system folder), so that a session can put
# PREFIX/bin on its PATH and find every program where the device has it.
# Prints what it installed, one line a folder: "FOLDER: NAME NAME...".
#
# Usage: scripts/install-programs.sh BUILD PREFIX
#   PREFIX is made anew when it is missing, an empty folder, or one this
#   script made before (it leaves a mark in it); any other PREFIX is
#   refused and left as it is.
# Exit status: 0 installed; 2 PREFIX refused, nothing done; 1 any other
# failure (what the install had done by then stays).
set -u
build=${1:?usage: install-programs.sh BUILD PREFIX}
prefix=${2:?usage: install-programs.sh BUILD PREFIX}
mark_text="made by scripts/install-programs.sh: replaced whole at each install"
case $prefix in
/ | /usr | /usr/local | /bin | /lib | /opt)
  echo "install-programs: $prefix is not a prefix of our own" >&2
  exit 2
  ;;
esac
# the mark: a plain file of this text, not a link
mark=$prefix/.install-programs
if [ -f "$mark" ] && [ ! -L "$mark" ] && [ "$(cat "$mark")" = "$mark_text" ]; then
  rm -rf "$prefix" || exit 1
elif [ -e "$prefix" ] || [ -L "$prefix" ]; then
  # a folder that cannot be listed may hold anything: not empty
  if ! [ -d "$prefix" ] || [ -L "$prefix" ] || ! entries=$(ls -A "$prefix" 2>/dev/null) ||
    [ -n "$entries" ]; then
    echo "install-programs: $prefix is neither empty nor a prefix made here: left as it is (name another)" >&2
    exit 2
  fi
fi
mkdir -p "$prefix" && echo "$mark_text" >"$mark" || exit 1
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
