#!/bin/bash
# todolist --import of a calendar that python3-vobject wrote: a first start
# with --import stores its items and ends without a window. In a private
# mount namespace (the single-instance files live in /tmp).
# Usage: import_e2e.sh TODOLIST VTODO_PEER_SCRIPT
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
source "$top/tests/private-ns.sh" || exit 1
private_ns_enter -m -- "$@"
shift
todolist=$1 peer=$2
private_ns_tmp "$todolist" "$peer"
source "$top/tests/checks.sh" || exit 1
temp_home
unset DISPLAY

/usr/bin/python3 "$peer" write "$HOME/peer.ics"
check "python3-vobject wrote a calendar" grep -q "^BEGIN:VTODO" "$HOME/peer.ics"
timeout 30 "$todolist" --import "$HOME/peer.ics" >"$HOME/out" 2>"$HOME/err"
rc=$?
expect "$rc" 0 "--import ends with 0"
dump=$(db_dump185 -p "$HOME/to-do.dat" 2>/dev/null)
for text in "Buy milk" "Call Anna, then Bob" "No date"; do
  check "item \"$text\" stored" eval 'grep -qF "$text" <<<"$dump"'
done
timeout 30 "$todolist" --import "$HOME/peer.ics" >/dev/null 2>&1
count=$(db_dump185 -p "$HOME/to-do.dat" | grep -c "Buy milk")
expect "$count" 2 "a second import stores the items again"
finish
