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
# library's message and the count stored go to standard error, and the
# status is 1, so that a script does not take it for done.
rm -f "$HOME/to-do.dat"
{ printf 'BEGIN:VCALENDAR\r\n'; todo kept; printf 'END:VCALENDAR\r\n'; todo stray; } >"$HOME/after.vcs"
timeout 30 "$todolist" --import "$HOME/after.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 1 "a block after END:VCALENDAR: the file was not read to its end"
expect "$(cat "$HOME/err")" $'parse error at line 6\nItems stored: 1' "the library's message and the count"
check "the calendar's item is stored" eval 'db_dump185 -p "$HOME/to-do.dat" | grep -q kept'
{ printf 'BEGIN:VCALENDAR\r\n'; todo open; } >"$HOME/open.vcs"
timeout 30 "$todolist" --import "$HOME/open.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 1 "a calendar left open gives nothing: status 1"
expect "$(cat "$HOME/err")" $'parse error at line 5\nItems stored: 0' "the message for the open calendar"

# CR LF inside a text (a line break as other devices write it) is stored
# as LF.
rm -f "$HOME/to-do.dat"
printf 'BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDESCRIPTION;QUOTED-PRINTABLE:Call Anna=0D=0Aat six\r\nEND:VTODO\r\nEND:VCALENDAR\r\n' >"$HOME/crlf.vcs"
timeout 30 "$todolist" --import "$HOME/crlf.vcs" >/dev/null 2>&1
expect "$?" 0 "a text with CR LF is imported"
check "no CR is stored" eval '! db_dump185 -p "$HOME/to-do.dat" | grep -qF "\\0d"'
timeout 30 "$todolist" --find "$HOME/found" "at six" >/dev/null 2>&1
expect "$(cut -d' ' -f2- "$HOME/found")" "Call Anna" "the first line of the summary ends at the LF"

# kill -9 of the real program part-way through a long import: the file
# reads whole with every item stored before, and none or all of the new.
rm -f "$HOME/to-do.dat"
timeout 30 "$todolist" --import "$HOME/old.vcs" >/dev/null 2>&1
{ printf 'BEGIN:VCALENDAR\r\n'; for i in $(seq 20000); do todo "new $i"; done; printf 'END:VCALENDAR\r\n'; } >"$HOME/long.vcs"
cp "$HOME/to-do.dat" "$HOME/start.dat"
# The points: as soon as it runs, once a file beside the data file (the
# copy) appears, once it has grown past the data file, and after the end.
start_size=$(stat -c %s "$HOME/start.dat")
copy_size() { stat -c %s "$HOME"/.to-do.dat.* 2>/dev/null | sort -n | tail -1; }
for point in started copy grown ended; do
  cp "$HOME/start.dat" "$HOME/to-do.dat"
  "$todolist" --import "$HOME/long.vcs" >/dev/null 2>&1 &
  pid=$!
  case $point in
    copy) wait_until 20 '[ -n "$(copy_size)" ]' || fail "no copy seen ($point)" ;;
    grown) wait_until 20 '[ "$(copy_size)" -gt "$start_size" ]' || fail "no growth seen ($point)" ;;
    ended) wait "$pid" ;;
  esac
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  dump=$(db_dump185 -p "$HOME/to-do.dat")
  expect "$?" 0 "killed when $point: db_dump185 reads the whole file"
  expect "$(grep -c "old [0-9]" <<<"$dump")" 100 "killed when $point: the 100 items stored before stay"
  new=$(grep -c "new [0-9]" <<<"$dump")
  check "killed when $point: none or all of the new items ($new)" test "$new" = 0 -o "$new" = 20000
done
[ "$point" = ended ] && expect "$new" 20000 "the import that ended stored every item"
timeout 30 "$todolist" --find "$HOME/found-all" old >/dev/null 2>"$HOME/err"
check "the store reads the file without a damage alert" test ! -s "$HOME/err"
: >"$HOME/empty.vcs"
timeout 30 "$todolist" --import "$HOME/empty.vcs" >/dev/null 2>"$HOME/err"
expect "$?" 0 "an empty file is no failure"
expect "$(cat "$HOME/err")" "" "an empty file prints nothing"
finish
