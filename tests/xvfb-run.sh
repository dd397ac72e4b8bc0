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
# A SIGTERM that comes just before Xvfb goes to sleep stays unseen until
# its next event: while it runs it is asked again every 0.1 s, and killed
# after 10 s.
kill $xpid 2>/dev/null
(
  for _ in $(seq 100); do
    sleep 0.1
    kill $xpid 2>/dev/null || exit 0
  done
  kill -KILL $xpid 2>/dev/null
) >/dev/null 2>&1 &
again=$!
wait $xpid 2>/dev/null
kill $again 2>/dev/null
exit $rc
