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
# MISS SIGTERMs go unseen (all when MISS is "all"). LOSE servers in a row
# end at once as if beaten to their display (counted in $XVFB_PID_FILE.lost).
lost=$(cat "$XVFB_PID_FILE.lost" 2>/dev/null || echo 0)
if [ "$lost" -lt "${LOSE:-0}" ]; then
  echo $((lost + 1)) >"$XVFB_PID_FILE.lost"
  echo "display 97 is taken" >&2
  exit 1
fi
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

# A server beaten to its display is started again; five beaten are a failure
# that says why.
rm -f "$work/pid" "$work/pid.lost"
display=$(LOSE=2 MISS=0 XVFB_PID_FILE=$work/pid PATH=$work/bin:$PATH \
  timeout 60 bash "$here/xvfb-run.sh" sh -c 'echo "$DISPLAY"')
expect "$?:$display:$(cat "$work/pid.lost")" "0::97:2" "two servers beaten, the third serves"
rm -f "$work/pid" "$work/pid.lost"
LOSE=9 MISS=0 XVFB_PID_FILE=$work/pid PATH=$work/bin:$PATH \
  timeout 60 bash "$here/xvfb-run.sh" true 2>"$work/err"
expect "$?:$(cat "$work/pid.lost")" "1:5" "five servers beaten: a failure"
check "the failure says why" grep -q "display 97 is taken" "$work/err"

display=$(timeout 60 bash "$here/xvfb-run.sh" sh -c 'xdpyinfo >/dev/null && echo "$DISPLAY"')
expect "$?" 0 "the real Xvfb: the command reached its display"
check "the real Xvfb: a display of its own" test -n "$display" -a "$display" != "${DISPLAY:-}"
finish
