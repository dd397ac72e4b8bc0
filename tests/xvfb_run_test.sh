#!/bin/bash
# tests/xvfb-run.sh: the command runs on a display of its own and its exit
# status is the script's; the server is stopped even when it misses the
# first SIGTERM (Xvfb can, when the signal comes just before it sleeps) or
# ignores it. A stand-in on PATH speaks -displayfd and misses signals on
# purpose; one case runs the real Xvfb.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
work_dir
mkdir "$work/bin"
cat >"$work/bin/Xvfb" <<'STANDIN'
#!/bin/bash
# MISS SIGTERMs go unseen (all when MISS is "all").
echo $$ >"$XVFB_PID_FILE"
seen=0
if [ "$MISS" = all ]; then
  trap '' TERM
else
  trap 'seen=$((seen + 1)); [ $seen -gt $MISS ] && exit 0' TERM
fi
echo 97 >&3
exec 3>&-
while :; do
  sleep 0.05 &
  wait $!
done
STANDIN
chmod +x "$work/bin/Xvfb"

# run_standin MISS: xvfb-run.sh with the stand-in, bounded by 60 s; $rc,
# $display, $pid.
run_standin() {
  rm -f "$work/pid"
  display=$(MISS=$1 XVFB_PID_FILE=$work/pid PATH=$work/bin:$PATH \
    timeout 60 bash "$here/xvfb-run.sh" bash -c 'echo "$DISPLAY"; exit 3')
  rc=$?
  pid=$(cat "$work/pid")
  # a stand-in left running by a failure is ended after its checks
  at_exit "kill -KILL $pid 2>/dev/null"
}

# misses | what
while read -r miss what; do
  run_standin "$miss"
  expect "$rc" 3 "$what: the command's status, in time"
  expect "$display" ":97" "$what: the command on the server's display"
  check "$what: the server ended" eval '! kill -0 "$pid" 2>/dev/null'
done <<'CASES'
0 stops at once
1 misses one SIGTERM
all ignores SIGTERM
CASES

display=$(timeout 60 bash "$here/xvfb-run.sh" sh -c 'xdpyinfo >/dev/null && echo "$DISPLAY"')
expect "$?" 0 "the real Xvfb: the command reached its display"
check "the real Xvfb: a display of its own" test -n "$display" -a "$display" != "${DISPLAY:-}"
finish
