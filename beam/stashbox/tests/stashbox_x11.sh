#!/bin/bash
# stashbox on a private Xvfb: keep under the proposed name, under a typed
# path, onto its own path; cancel deletes; answered by keys and by clicks
# on the dialog's buttons, which lie inside the work area; wrong argument
# counts print the usage line.
# Usage: stashbox_x11.sh STASHBOX   (run by tests/xvfb-run.sh)
set -u
stashbox=$1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/support/dialog.sh" || exit 1
# it types keys: only into the Xvfb that tests/xvfb-run.sh started for it
private_ns_require_own_xvfb
work_dir
dir=$work
export HOME=$dir/home
mkdir -p "$HOME" "$dir/rx"

# answer TEXT KEY [ALERTS]: runs stashbox on $dir/rx/$name, types TEXT over
# the proposal (none when empty), presses KEY (or, for click:N, clicks
# button N: 0 Cancel, 1 OK), then closes ALERTS alerts the same way (a
# click on Close for click:N, else Return); sets rc, and outside to the
# geometry of each window that did not lie inside the work area.
answer() {
  "$stashbox" "$dir/rx/$name" >"$dir/out" 2>"$dir/err" &
  local pid=$! w n
  outside=''
  for ((n = 0; n <= ${3:-0}; n++)); do
    w=$(dialog_wait)
    [ -n "$w" ] || { fail "no window for $name"; kill $pid; wait $pid; rc=99; return; }
    # in its place before it is answered (a dialog that never gets inside
    # the work area is recorded after its chance)
    wait_until 5 'dialog_geometry "$w" && dialog_inside' ||
      outside+="${dlg_x},${dlg_y} ${dlg_w}x${dlg_h} "
    xdotool windowfocus --sync "$w" 2>/dev/null
    if [ $n = 0 ] && [ -n "$1" ]; then
      xdotool key ctrl+a
      xdotool type "$1"
    fi
    case $2 in
    click:*) [ $n = 0 ] && dialog_click "$w" "${2#click:}" || dialog_click "$w" 0 ;;
    *) [ $n = 0 ] && xdotool key "$2" || xdotool key Return ;;
    esac
    # the next window comes up in place of this one
    while xdotool search --onlyvisible --class FLTK 2>/dev/null | grep -qx "$w"; do sleep 0.1; done
  done
  wait $pid
  rc=$?
}

name=todo.vcs
printf 'BEGIN:VCALENDAR\r\n' >"$dir/rx/$name"
answer "" Return
[ $rc = 0 ] && cmp -s "$dir/rx/$name" "$HOME/todo.vcs" && [ -e "$dir/rx/$name" ] &&
  ok "proposed name keeps ~/todo.vcs" || fail "proposed name: rc=$rc $(cat "$dir/err")"

name=big.bin
head -c 4096 /dev/urandom >"$dir/rx/$name"
answer "$dir/kept.bin" Return
[ $rc = 0 ] && cmp -s "$dir/rx/$name" "$dir/kept.bin" && ok "typed path, 4 blocks" ||
  fail "typed path: rc=$rc $(cat "$dir/err")"

name=self.txt
echo "same file" >"$dir/rx/$name"
answer "$dir/rx/./$name" Return
[ $rc = 0 ] && [ "$(cat "$dir/rx/$name")" = "same file" ] && ok "onto its own path" ||
  fail "own path: rc=$rc '$(cat "$dir/rx/$name")'"

name=drop.vcf
echo x >"$dir/rx/$name"
answer "" Escape
[ $rc = 0 ] && [ ! -e "$dir/rx/$name" ] && [ ! -e "$HOME/$name" ] && ok "cancel deletes" ||
  fail "cancel: rc=$rc"

name=nodir.txt
echo x >"$dir/rx/$name"
answer "$dir/none/x.txt" Return 1
[ $rc = 1 ] && grep -q "^stashbox: create $dir/none/x.txt: No such file or directory" "$dir/err" &&
  [ -e "$dir/rx/$name" ] && ok "unwritable path reported, file kept" ||
  fail "unwritable path: $(cat "$dir/err")"

name=clicked.vcs
echo y >"$dir/rx/$name"
answer "" click:1
[ $rc = 0 ] && cmp -s "$dir/rx/$name" "$HOME/$name" && [ -z "$outside" ] &&
  ok "OK clicked keeps ~/$name, dialog inside the work area" ||
  fail "OK clicked: rc=$rc outside='$outside' $(cat "$dir/err")"

name=cancelled.vcs
echo z >"$dir/rx/$name"
answer "" click:0
[ $rc = 0 ] && [ ! -e "$dir/rx/$name" ] && [ ! -e "$HOME/$name" ] && [ -z "$outside" ] &&
  ok "Cancel clicked deletes" || fail "Cancel clicked: rc=$rc outside='$outside'"

# a long name and its alert: both inside, Close clicked
name=$(printf 'n%.0s' $(seq 200)).txt
echo x >"$dir/rx/$name"
answer "$dir/none/x.txt" click:1 1
[ $rc = 1 ] && [ -e "$dir/rx/$name" ] && [ -z "$outside" ] &&
  ok "long name and its alert inside, answered by clicks" ||
  fail "long name: rc=$rc outside='$outside' $(cat "$dir/err")"

for args in "" "a b"; do
  out=$("$stashbox" $args)
  [ $? = 0 ] && [ "$out" = "Usage: stashbox [path]" ] && ok "usage for '$args'" ||
    fail "usage for '$args': $out"
done
finish
