#!/bin/bash
# stashbox on a private Xvfb: keep under the proposed name, under a typed
# path, onto its own path; cancel deletes; wrong argument counts print the
# usage line.
# Usage: stashbox_x11.sh STASHBOX   (run by tests/xvfb-run.sh)
set -u
stashbox=$1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
# it types keys: only into the Xvfb that tests/xvfb-run.sh started for it
private_ns_own_xvfb || {
  echo "refusing to type keys into a display this test did not start" >&2
  exit 1
}
work_dir
dir=$work
export HOME=$dir/home
mkdir -p "$HOME" "$dir/rx"

# dialog: the id of stashbox's visible window, waiting up to 10 s.
dialog() {
  local w='' i
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --class FLTK 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# answer TEXT KEY [ALERTS]: runs stashbox on $dir/rx/$name, types TEXT over
# the proposal (none when empty), presses KEY, then closes ALERTS alerts
# with Return; sets rc.
answer() {
  "$stashbox" "$dir/rx/$name" >"$dir/out" 2>"$dir/err" &
  local pid=$! w n
  for ((n = 0; n <= ${3:-0}; n++)); do
    w=$(dialog)
    [ -n "$w" ] || { fail "no window for $name"; kill $pid; wait $pid; rc=99; return; }
    sleep 0.3
    xdotool windowfocus --sync "$w" 2>/dev/null
    if [ $n = 0 ] && [ -n "$1" ]; then
      xdotool key ctrl+a
      xdotool type "$1"
    fi
    [ $n = 0 ] && xdotool key "$2" || xdotool key Return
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

for args in "" "a b"; do
  out=$("$stashbox" $args)
  [ $? = 0 ] && [ "$out" = "Usage: stashbox [path]" ] && ok "usage for '$args'" ||
    fail "usage for '$args': $out"
done
finish
