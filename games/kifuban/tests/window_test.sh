#!/bin/bash
# The recorder's window on a private Xvfb display, driven with xdotool:
# taps place stones where the board shows them, keys step through the
# record, two passes enter scoring, and the quit dialog saves the game.
# Usage: window_test.sh path/to/kifuban   (DISPLAY set by xvfb-run.sh)
set -u
bin=$1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
work_dir
dir=$work
pid=
at_exit '[ -n "$pid" ] && kill "$pid" 2>/dev/null'
cd "$dir" || exit 1

# Board point (x, y) of the 19-line board at 160x240 with coordinates:
# spacing 8, origin (10, 85). Probe inside the stone, off the marker.
probe_xy() { echo $((10 + 8 * $1 - 2)) $((85 + 8 * $2 - 2)); }

shot() { import -window root "$dir/shot.png"; }
pixel() { convert "$dir/shot.png" -format "%[hex:u.p{$1,$2}]" info:; }
# pixel_is X Y COLOUR: a fresh screenshot shows COLOUR at (X, Y).
pixel_is() { shot && [ "$(pixel "$1" "$2")" = "$3" ]; }
# dark_in X Y W H: a fresh screenshot has a black pixel in the rectangle.
dark_in() {
  shot && [ "$(convert "$dir/shot.png" -crop "$3x$4+$1+$2" +repage \
    -format '%[fx:minima.intensity]' info:)" = 0 ]
}
# Waits for the pixel, so a busy machine only slows the test down.
expect_pixel() {  # x y colour-hex what
  if wait_until 5 pixel_is "$1" "$2" "$3"; then
    ok "$4"
  else
    fail "$4: pixel ($1,$2) is $(pixel "$1" "$2"), expected $3"
  fi
}
expect_point() {  # x y colour-hex what
  set -- $(probe_xy "$1" "$2") "$3" "$4"
  expect_pixel "$@"
}
# The program reads its events in order, so taps and keys queue up; each
# check waits for what it looks for.
tap() { xdotool mousemove "$1" "$2" click 1; }
key() { xdotool mousemove 80 150 key "$1"; }
tap_point() { tap $((10 + 8 * $1)) $((85 + 8 * $2)); }
# Starts the program and waits until it has drawn the board (the right
# edge of the board square, outside the grid whatever the font): it takes
# taps from then on.
start() {
  "$bin" "$@" 2>"$dir/stderr" &
  pid=$!
  wait_until 10 pixel_is 158 83 "$BOARD" || fail "board not drawn"
}
# The quit dialog's prompts in the rows 14..24 of the top strip: "Save?"
# begins at x 60, "Save failed!" at x 42, "Overwrite existing file" at x 9.
saving_asked() { dark_in 60 14 5 11 && ! dark_in 42 14 17 11; }
save_failed() { dark_in 42 14 17 11 && ! dark_in 9 14 12 11; }
await_exit() {  # expected exit status
  local st=0
  if ! wait_until 5 '! kill -0 "$pid"'; then
    fail "program did not exit"
    kill "$pid"
  fi
  wait "$pid"; st=$?
  pid=
  expect "$st" "$1" "exit status"
}

BLACK=000000 WHITE=FFFFFF BOARD=FF964B

# 1. A new game: the first board tap ends the setup and is the first move.
start
tap_point 3 3
tap_point 15 15
expect_point 3 3 $BLACK "black stone at D16"
expect_point 15 15 $WHITE "white stone at Q4"
expect_point 9 9 $BOARD "empty centre"
key Left
expect_point 15 15 $BOARD "white taken back"
expect_point 3 3 $BLACK "black stays"
key Right
expect_point 15 15 $WHITE "white replayed"
key shift+Left
expect_point 3 3 $BOARD "start of the record"
key shift+Right
expect_point 3 3 $BLACK "end of the record, black"
expect_point 15 15 $WHITE "end of the record, white"

# Two passes: scoring shows only the quit box in the right strip.
expect_pixel 145 30 $BLACK "right strip side line"
tap 152 37
tap 152 37
expect_pixel 145 30 $WHITE "scoring hides the mode and pass boxes"
key Left
expect_pixel 145 30 $BLACK "scoring left"

# Quit: "Save?" with Y at (60..66, 36..48); no file name, so the record
# goes to the first default file that can be created.
tap 152 5
tap 63 42
await_exit 0
check "quit dialog saved" test -f kifuban.sgf
grep -q ';B\[dd\]' kifuban.sgf && grep -q ';W\[pp\]' kifuban.sgf && grep -q ';B\[\]' kifuban.sgf &&
  ok "saved record" || fail "saved record: $(cat kifuban.sgf)"

# 2. Loading the record shows its last position; a new move and quitting
# asks to overwrite the existing default file, then saves.
start kifuban.sgf
name=$(xdotool search --name '^Kifuban' getwindowname)
expect "$name" "Kifuban kifuban" "window title"
expect_point 3 3 $BLACK "loaded black stone"
expect_point 15 15 $WHITE "loaded white stone"
tap_point 9 9
expect_point 9 9 $WHITE "white moves after black's pass"
tap 152 5
tap 63 42
tap 63 42
await_exit 0
check "second save" grep -q ';W\[jj\]' kifuban.sgf

# 3. Quitting an unchanged record ends at once.
start kifuban.sgf
tap 152 5
await_exit 0

# 4. A save that fails is reported and the game stays open: the first
# default file is a directory, so it "exists" (the dialog asks to
# overwrite it) and cannot be replaced.
rm -f kifuban.sgf
mkdir -p gogames/kifuban.sgf
start
tap_point 3 3
tap 152 5
wait_until 5 saving_asked || fail "no Save? prompt"
tap 63 42
tap 63 42
wait_until 5 save_failed || fail "no Save failed! prompt"
check "a failed save leaves the program running" kill -0 "$pid"
grep -q '^Could not write gogames/kifuban.sgf: ' "$dir/stderr" &&
  ok "failed save reported" || fail "failed save not reported: $(cat "$dir/stderr")"
check "the directory stays" test -d gogames/kifuban.sgf
tap 87 42   # "N" (84..90): quit without saving
await_exit 0
rm -rf gogames

# 5. A server without the "5x7" font: the coordinates fall back to
# "fixed" (6 wide, 13 high: spacing 7, origin (20, 91)) and the game runs.
fifo=$dir/fifo
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 160x240x24 -nolisten tcp -fp built-ins 3>"$fifo" 2>/dev/null &
xvfb=$!
at_exit 'kill "$xvfb" 2>/dev/null'
read -r -t 20 num <"$fifo"
if [ -n "${num:-}" ]; then
  outer=$DISPLAY
  export DISPLAY=":$num"
  xlsfonts -fn 5x7 2>/dev/null | grep -q . && fail "5x7 is available without a font path"
  rm -f kifuban.sgf
  start
  tap $((20 + 7 * 3)) $((91 + 7 * 3))
  expect_pixel $((20 + 7 * 3 - 2)) $((91 + 7 * 3 - 2)) $BLACK "stone with the fallback font"
  tap 152 5
  tap 63 42
  await_exit 0
  check "fallback save" grep -q ';B\[dd\]' kifuban.sgf
  export DISPLAY=$outer
else
  fail "second Xvfb did not start"
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null

finish
