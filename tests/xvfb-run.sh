#!/bin/bash
# Runs a command on a private Xvfb display of its own, so tests can run in
# parallel. Screen size from XVFB_SCREEN (default 160x240x24).
set -u
source "$(dirname "$0")/xvfb-start.sh" || exit 1
xvfb_start || { echo "xvfb-run: the server did not start" >&2; exit 1; }
xpid=$XVFB_PID
export DISPLAY=":$XVFB_NUM"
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
