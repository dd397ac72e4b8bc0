#!/bin/bash
# Starts a whole device session to look at: sets up and builds the project,
# installs its programs into a prefix of the run's own (<build>/run-prefix,
# whose bin/ leads the session's PATH, so that programs find each other by
# name), then runs a 160x240 X display (Xephyr in a window when $DISPLAY is
# set, else Xvfb), a temporary HOME whose ~/.wmx/ holds the start-up list
# and launch entries for the programs built so far, the stand-in window
# manager at /usr/bin/zuwm and the session manager zusm, and saves a
# screenshot.
# The session runs in private mount and network namespaces: its /tmp, /etc
# and /usr/bin changes (pid files, HOME, the zuwm stand-in) vanish with it,
# and the user's HOME is never used.
#
# Usage: scripts/run.sh
#   With Xvfb it exits after the screenshot; with Xephyr it runs until the
#   Xephyr window is closed or Ctrl-C.
#   COMPONENTS       component folders to set up and build (default: all)
#   ORGANISER_BUILD  build folder (default: the repository's build/)
#   ORGANISER_SHOT   screenshot file (default: <build>/session-screenshot.png)
#   A <build>/run-prefix that scripts/install-programs.sh refuses (one an
#   older run left unmarked) is left whole and no session starts.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORGANISER_BUILD:-$top/build}

source "$top/tests/private-ns.sh" || exit 1

if [ "${1:-}" = --session ]; then
  # What follows mounts over /tmp, /usr/bin and /etc: only ever inside the
  # namespaces that the unshare below made, never in the machine's own.
  private_ns_require pid
  if [ -z "${PRIVATE_NS_OUTER_NET:-}" ] ||
    [ "$(readlink /proc/self/ns/net)" = "$PRIVATE_NS_OUTER_NET" ]; then
    echo "run: --session is for the private namespaces of run.sh only" >&2
    exit 1
  fi
  private_ns_tmp "$build"
  private_ns_overlay /usr/bin /etc
  set -e
  touch /usr/bin/zuwm
  mount --bind "$build/session/zuwm-standin/zuwm" /usr/bin/zuwm

  export HOME=/tmp/home ZUWM_STANDIN_LOG=/tmp/zuwm-standin.log
  prefix=$build/run-prefix
  export PATH=$prefix/bin:$PATH
  wmx=$HOME/.wmx
  mkdir -p "$wmx"
  # The mail client's folders: it never makes the folder itself.
  mkdir -p "$HOME/quillo"
  : >"$wmx/.startup"
  # Only programs that start without arguments: a menu entry gets none
  # (stashbox takes a received file, soloexec a command).
  # build output               bar entry   menu entry
  while read -r program entry menu; do
    installed=$prefix/bin/$(basename "$program")
    [ -x "$build/$program" ] && [ -x "$installed" ] || continue
    if [ "$entry" != - ]; then
      ln -s "$installed" "$wmx/$entry"
    fi
    mkdir -p "$(dirname "$wmx/${menu//_/ }")"
    ln -s "$installed" "$wmx/${menu//_/ }"
  done <<'TABLE'
apps/todolist/todolist       .to-do      Apps/To_Do
apps/network/network         -           Apps/Network
apps/quillo/quillo           -           Apps/Mail
apps/lanpanel/lanpanel       -           Settings/Ethernet
games/kifuban/kifuban        -           Games/Go
TABLE
  # The to-do list opens with the session when it has been built, holding
  # a few sample items imported from the file kept beside this script.
  if [ -e "$wmx/.to-do" ]; then
    echo "$wmx/.to-do" >>"$wmx/.startup"
    todolist --import "$top/scripts/todo-sample.vcs" ||
      echo "run: the sample to-do items could not be imported" >&2
  fi
  echo "run: ~/.wmx of the session:" >&2
  (cd "$wmx" && find . -mindepth 1 | sort | sed 's/^/run:   /') >&2
  bash "$build/session/zuwm-standin/zuwm" --device-screen
  cd "$HOME"
  # This shell stays the namespace's first process: that one hears only
  # the signals it has a handler for, and its end ends the namespace.
  "$build/session/zusm/zusm" &
  trap 'kill $! 2>/dev/null; exit 0' TERM
  wait $!
  exit
fi

if ! "$top/scripts/setup.sh"; then
  echo "run: setup could not install everything; going on with what is there" >&2
fi
cmake -S "$top" -B "$build" -DCOMPONENTS="${COMPONENTS:-}" >/dev/null || exit 1
if ! cmake --build "$build" -j"$(nproc)" >/dev/null; then
  echo "run: some components did not build; the session shows what did" >&2
fi
if [ ! -x "$build/session/zusm/zusm" ]; then
  echo "run: $build/session/zusm/zusm was not built" >&2
  exit 1
fi
installed=$("$top/scripts/install-programs.sh" "$build" "$build/run-prefix")
case $? in
0)
  echo "run: installed in $build/run-prefix:"
  printf '%s\n' "$installed" | sed 's/^/run:   /'
  ;;
2)
  # Refused and left whole (an older run's prefix, unmarked, or a folder
  # that is not ours): a session without its programs shows nothing true.
  echo "run: $build/run-prefix was not made by scripts/install-programs.sh; remove it" \
    "(rm -rf '$build/run-prefix') or choose another ORGANISER_BUILD: no session started" >&2
  exit 1
  ;;
*)
  echo "run: installing into $build/run-prefix failed; the session lacks programs" >&2
  ;;
esac
shot=${ORGANISER_SHOT:-$build/session-screenshot.png}

if [ -n "${DISPLAY:-}" ] && command -v Xephyr >/dev/null; then
  mode=xephyr
  server=(Xephyr -screen 160x240 -title "organiser 160x240")
else
  mode=xvfb
  server=(Xvfb -screen 0 160x240x24)
fi
stage=$(mktemp -d /tmp/organiser-run.XXXXXX)
fifo=$stage/fifo
mkfifo "$fifo"
"${server[@]}" -displayfd 3 -nolisten tcp -noreset 3>"$fifo" 2>"$stage/xlog" &
xpid=$!
num=
read -r -t 20 num <"$fifo"
rm -f "$fifo"
session=
cleanup() {
  if [ -n "$session" ]; then
    # unshare itself ignores SIGTERM while its child runs; the child, the
    # session shell, ends zusm and with itself the whole namespace, before
    # the X server goes, so nothing of the session sees the server vanish.
    local first
    first=$(cat "/proc/$session/task/$session/children" 2>/dev/null)
    kill ${first:-$session} 2>/dev/null
    wait "$session" 2>/dev/null
    session=
  fi
  kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$stage"
}
trap 'cleanup; exit 130' INT TERM
trap cleanup EXIT
if [ -z "$num" ]; then
  echo "run: the X server did not start:" >&2
  cat "$stage/xlog" >&2
  exit 1
fi
export DISPLAY=:$num
echo "run: device display $DISPLAY ($mode)" >&2

private_ns_record_outer
PRIVATE_NS_OUTER_NET=$(readlink /proc/self/ns/net)
export PRIVATE_NS_OUTER_NET
# A pid namespace of its own: ending the session ends every program it
# started, before the X server goes.
unshare -m -n -p -f --mount-proc --kill-child bash "$0" --session &
session=$!
bar=
for _ in $(seq 150); do
  bar=$(xdotool search --class zusm 2>/dev/null | head -1)
  [ -n "$bar" ] && break
  kill -0 "$session" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$bar" ]; then
  echo "run: the launcher bar did not appear" >&2
  exit 1
fi
# The stand-in window manager (evilwm) names itself on the root window.
wm=
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && wm=1 && break
  sleep 0.1
done
if [ -n "$wm" ]; then
  echo "run: window manager running"
else
  echo "run: the window manager did not start" >&2
fi
sleep 2  # let the start-up programs draw
import -window root "png:$shot"
echo "run: screenshot $shot"

if [ $mode = xvfb ]; then
  echo "run: Xvfb session ended after the screenshot"
  exit 0
fi
echo "run: close the Xephyr window or press Ctrl-C to end the session"
wait "$xpid"
