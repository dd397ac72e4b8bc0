# xvfb_start: starts Xvfb (screen XVFB_SCREEN, default 160x240x24, no TCP)
# on the first free display; sets XVFB_PID and XVFB_NUM and returns 0, or
# says why on standard error and returns 1. Two servers started at once
# can pick the same display and the loser ends at once: that is tried
# again, up to five times. Source it; needs a writable /tmp.
xvfb_start() {
  local fifo log try got
  log=$(mktemp /tmp/xvfb-start.log.XXXXXX) || return 1
  for try in 1 2 3 4 5; do
    fifo=$(mktemp -u /tmp/xvfb-start.XXXXXX)
    mkfifo "$fifo" || break
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-160x240x24}" -nolisten tcp -noreset \
      3>"$fifo" 2>"$log" &
    XVFB_PID=$!
    XVFB_NUM=
    read -r -t 20 XVFB_NUM <"$fifo"
    got=$?
    rm -f "$fifo"
    if [ -n "$XVFB_NUM" ]; then
      rm -f "$log"
      return 0
    fi
    # 20 s without a word: stuck, not beaten to its display
    [ $got -gt 128 ] && break
    wait $XVFB_PID 2>/dev/null
  done
  echo "Xvfb did not start: $(tail -3 "$log" | tr '\n' ' ')" >&2
  [ -n "${XVFB_PID:-}" ] && kill $XVFB_PID 2>/dev/null
  rm -f "$log"
  return 1
}
