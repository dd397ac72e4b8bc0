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

# A VTODO too large for a record of the data file is refused with a
# message; the ones beside it are stored and the file stays whole.
todo() { printf 'BEGIN:VTODO\r\nDESCRIPTION:%s\r\nEND:VTODO\r\n' "$1"; }
rm -f "$HOME/to-do.dat"
{ printf 'BEGIN:VCALENDAR\r\n'; for i in $(seq 100); do todo "old $i"; done; printf 'END:VCALENDAR\r\n'; } >"$HOME/old.vcs"
timeout 30 "$todolist" --import "$HOME/old.vcs" >/dev/null 2>&1
{ printf 'BEGIN:VCALENDAR\r\n'; todo before; todo "$(head -c 65000 /dev/zero | tr '\0' x)"; todo after
  printf 'END:VCALENDAR\r\n'; } >"$HOME/big.vcs"
timeout 30 "$todolist" --import "$HOME/big.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 0 "an import with one item too large ends with 0"
expect "$(cat "$HOME/err")" "put: Item too large" "the item too large is reported"
dump=$(db_dump185 -p "$HOME/to-do.dat")
expect "$?" 0 "db_dump185 reads the whole file"
expect "$(grep -c "old [0-9]" <<<"$dump")" 100 "the 100 items stored before stay"
check "the item before the large one is stored" grep -q before <<<"$dump"
check "the item after the large one is stored" grep -q after <<<"$dump"

# A damaged calendar: the objects before the damage are stored, the
# library's message goes to standard error, and a file that gave nothing
# ends with 1.
rm -f "$HOME/to-do.dat"
{ printf 'BEGIN:VCALENDAR\r\n'; todo kept; printf 'END:VCALENDAR\r\n'; todo stray; } >"$HOME/after.vcs"
timeout 30 "$todolist" --import "$HOME/after.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 0 "a block after END:VCALENDAR: the calendar before is imported"
expect "$(cat "$HOME/err")" "parse error at line 6" "the library's message for the stray block"
check "the calendar's item is stored" eval 'db_dump185 -p "$HOME/to-do.dat" | grep -q kept'
{ printf 'BEGIN:VCALENDAR\r\n'; todo open; } >"$HOME/open.vcs"
timeout 30 "$todolist" --import "$HOME/open.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 1 "a calendar left open gives nothing: status 1"
expect "$(cat "$HOME/err")" "parse error at line 5" "the library's message for the open calendar"
: >"$HOME/empty.vcs"
timeout 30 "$todolist" --import "$HOME/empty.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 0 "an empty file is no failure"
expect "$(cat "$HOME/err")" "" "an empty file prints nothing"
finish
