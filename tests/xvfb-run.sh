#!/bin/bash
# Runs a command on a private Xvfb display of its own, so tests can run in
# parallel. Screen size from XVFB_SCREEN (default 160x240x24).
set -u
screen=${XVFB_SCREEN:-160x240x24}
fifo=$(mktemp -u /tmp/xvfb-run.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xpid=$!
read -r -t 20 num <"$fifo"
rm -f "$fifo"
if [ -z "${num:-}" ]; then
  echo "xvfb-run: Xvfb did not start" >&2
  kill $xpid 2>/dev/null
  exit 1
fi
export DISPLAY=":$num"
"$@"
rc=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
exit $rc
