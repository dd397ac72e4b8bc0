#!/bin/bash
# The real todolist end to end on a private Xvfb: --import and --find of a
# first start, one instance through soloexec (a second start hands over),
# a key selects its row, --refresh shows a record written behind the
# program's back, --find handed to the running instance, Done ends it, and
# a translated window title from a catalogue compiled here.
# Usage: todolist_e2e.sh TODOLIST SOLOEXEC SAMPLE.vcs   (on $DISPLAY)
# Runs itself again in a private mount namespace: the pid and hand-over
# files live in a /tmp of its own.
set -u
here=$(dirname "$0")
source "$here/../../../tests/private-ns.sh" || exit 1
source "$here/../../../tests/checks.sh" || exit 1
private_ns_require_own_xvfb
private_ns_enter -m -- "$@"
shift
todolist=$1 soloexec=$2 sample=$3
# The sanitizer build's leak checker would count its suppressions on
# standard error, which the checks below read.
[ -n "${LSAN_OPTIONS:-}" ] && export LSAN_OPTIONS=$LSAN_OPTIONS:print_suppressions=0
private_ns_tmp "$@"
work_dir
temp_home

# The pixel colour at x,y of the to-do window (at X,Y on the screen) as
# #RRGGBB.
X=0 Y=0
pixel() {
  import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}
# Count of pixels that are not white in the rectangle w x h + x + y.
inked() {
  import -window root -crop "$3x$4+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null | sed 1d | grep -vc '#FFFFFF'
}
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# A first start with --import or --find opens no window and ends.
"$todolist" --import "$sample" 2>"$work/err"
expect "$?" 0 "--import of a first start ends with 0"
"$todolist" --find "$work/found" "" && "$todolist" --find "$work/found" milk
expect "$(wc -l <"$work/found")" 7 "--find appends: six items, then one"
expect "$(tail -1 "$work/found" | cut -d' ' -f2-)" "Buy milk and bread" "a find line is the key and the summary"
check "find lines are \"%ld %s\"" grep -qE '^[0-9]+ [^ ]' "$work/found"
dentist=$(grep ' Call the dentist$' "$work/found" | cut -d' ' -f1)
check "the sample holds the dentist" test -n "$dentist"
"$todolist" --refresh
expect "$?" 0 "--refresh of a first start ends"
check "no window was made" test "$(windows 'To-Do List')" = 0

# One instance through the launcher.
"$soloexec" "$todolist" 2>>"$work/err"
wait_until 10 '[ "$(windows "To-Do List")" = 1 ]' || fatal "the window did not appear"
wait_until 5 test -s /tmp/todolist.pid || fail "no pid file"
pid=$(cat /tmp/todolist.pid)
wid=$(xdotool search --onlyvisible --name '^To-Do List$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
wait_until 5 '[ "$(inked 16 25 120 9)" -gt 5 ]' || fail "row 3 holds no text"
expect "$(inked 16 26 130 8)" "$(inked 16 26 130 8)" "the list is drawn steadily"
expect "$(pixel 155 30)" "#FFFFFF" "no row is selected at first"

"$soloexec" "$todolist" 2>>"$work/err"
# Hand-overs are taken in turn: once a later find is answered, the second
# start has had its chance to make a window.
"$soloexec" "$todolist" --find "$work/second" dentist 2>>"$work/err"
wait_until 5 test -s "$work/second" || fail "the running instance did not take the find"
expect "$(windows 'To-Do List')" 1 "a second start shows the same window"
expect "$(cat /tmp/todolist.pid)" "$pid" "and the same process"
check "which still runs" kill -0 "$pid"

# A key selects its item's row (priority order: the dentist is row 3).
"$soloexec" "$todolist" "$dentist"
wait_until 5 '[ "$(pixel 155 30)" != "#FFFFFF" ]' || fail "the key's row was not selected"
expect "$(pixel 155 18)" "#FFFFFF" "the row above is not selected"

# A record written behind its back shows after --refresh only.
cat >"$work/more.vcs" <<'VCS'
BEGIN:VCALENDAR
VERSION:1.0
BEGIN:VTODO
DESCRIPTION:Zz written behind its back
PRIORITY:5
END:VTODO
END:VCALENDAR
VCS
"$todolist" --import "$work/more.vcs"
# The sign that the instance had its chance to notice: it has handled a
# later hand-over (a find, which changes nothing it shows) and found the
# new record in the file.
"$soloexec" "$todolist" --find "$work/seen" Zz
wait_until 5 test -s "$work/seen" || fail "the running instance did not take the find"
check "the file holds the record" grep -q ' Zz written behind its back$' "$work/seen"
expect "$(inked 16 74 130 9)" 0 "row 7 is empty before the refresh"
"$soloexec" --rerun "$todolist" --refresh
wait_until 5 '[ "$(inked 16 74 130 9)" -gt 5 ]' || fail "--refresh did not show the new record"

# --find handed over: the running instance appends.
"$soloexec" "$todolist" --find "$work/handed" Zz
wait_until 5 test -s "$work/handed" || fail "the running instance did not find"
check "the handed-over find names the new item" grep -q ' Zz written behind its back$' "$work/handed"

# Done hides the window, which ends the program.
xdotool mousemove $((X + 16)) $((Y + 212)) click 1
wait_until 5 '! kill -0 '"$pid" || fail "Done did not end the program"

# A catalogue of the text domain: the window title comes from it.
mkdir -p "$work/locale/xx/LC_MESSAGES"
cat >"$work/tarsel.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "To-Do List"
msgstr "Liste der Aufgaben"
PO
msgfmt -o "$work/locale/xx/LC_MESSAGES/tarsel.mo" "$work/tarsel.po" || fail "msgfmt"
TEXTDOMAINDIR=$work/locale LC_ALL=C.UTF-8 LANGUAGE=xx "$todolist" &
tpid=$!
at_exit "kill $tpid 2>/dev/null"
wait_until 10 '[ "$(windows "Liste der Aufgaben")" = 1 ]' || fail "the title was not translated"
kill $tpid 2>/dev/null
check "no alert on standard error" test ! -s "$work/err"
finish
