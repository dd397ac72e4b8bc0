# Shared scaffolding for test drivers that mount over system paths (/dev,
# /etc, /tmp, /proc/...): sourced by bash, never run.
#
# A driver re-runs itself under unshare, refuses to go on unless it now
# stands in a mount namespace of its own, and only then mounts:
#
#   source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
#   private_ns_enter -m -- "$@"     # or -m -p -f --mount-proc
#   shift                           # drops the --inside marker
#   private_ns_dev                  # a private /dev: /dev/null only
#
# private_ns_enter is private_ns_reexec outside and private_ns_require
# inside; drivers with a marker of their own call those two directly.
#
# Nothing here trusts the environment alone: "--inside" and the recorded
# namespace may come from anyone, so private_ns_require compares namespaces
# as the kernel shows them, and private_ns_dev mounts nothing unless
# private_ns_require passed in this very shell and namespace.

# Set by private_ns_require in this shell only, never taken from outside.
unset PRIVATE_NS_MNT PRIVATE_NS_TMP

# private_ns_refuse WHY: ends the driver with status 1.
private_ns_refuse() {
  echo "refusing to run outside a private mount namespace${1:+ ($1)}" >&2
  exit 1
}

# private_ns_record_outer: exports PRIVATE_NS_OUTER_MNT, the mount namespace
# the driver was started in, for private_ns_require to compare against.
# Call it just before the driver execs itself under unshare; ends the driver
# with status 1 when the namespace cannot be read.
private_ns_record_outer() {
  PRIVATE_NS_OUTER_MNT=$(readlink /proc/self/ns/mnt) && [ -n "$PRIVATE_NS_OUTER_MNT" ] || {
    echo "cannot read this process's mount namespace" >&2
    exit 1
  }
  export PRIVATE_NS_OUTER_MNT
}

# private_ns_reexec UNSHARE_FLAG... -- ARG...: records the outer mount
# namespace and replaces the driver with
#   unshare UNSHARE_FLAG... bash DRIVER --inside ARG...
# Never returns.
private_ns_reexec() {
  local flags=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  if [ $# = 0 ] || [ ${#flags[@]} = 0 ]; then
    echo "usage: private_ns_reexec UNSHARE_FLAG... -- ARG..." >&2
    exit 1
  fi
  shift
  private_ns_record_outer
  exec unshare "${flags[@]}" bash "$0" --inside "$@"
}

# private_ns_require [pid]: returns only when this shell runs in a mount
# namespace other than the recorded outer one and, with no argument, other
# than its parent's (unshare -m execs the driver, so the parent is whoever
# started it). With "pid" (unshare -m -p -f --mount-proc) the parent is
# unshare outside the new pid namespace, so instead this shell must be its
# pid 1 on a /proc of its own: /proc/self is /proc/1 only on the proc that
# --mount-proc mounted. Otherwise ends the driver with status 1. Sets
# PRIVATE_NS_MNT to this mount namespace.
private_ns_require() {
  local own parent
  own=$(readlink /proc/self/ns/mnt 2>/dev/null)
  [ -n "${PRIVATE_NS_OUTER_MNT:-}" ] || private_ns_refuse "no outer namespace recorded"
  [ -n "$own" ] || private_ns_refuse "own namespace unreadable"
  [ "$own" != "$PRIVATE_NS_OUTER_MNT" ] || private_ns_refuse "still in the outer namespace"
  case $# in
  0)
    parent=$(readlink "/proc/$PPID/ns/mnt" 2>/dev/null)
    [ -n "$parent" ] && [ "$own" != "$parent" ] || private_ns_refuse "parent shares the namespace"
    ;;
  1)
    [ "$1" = pid ] || private_ns_refuse "usage: private_ns_require [pid]"
    [ $$ = 1 ] && [ /proc/self -ef /proc/1 ] || private_ns_refuse "not pid 1 on a /proc of its own"
    ;;
  *)
    private_ns_refuse "usage: private_ns_require [pid]"
    ;;
  esac
  PRIVATE_NS_MNT=$own
}

# private_ns_enter UNSHARE_FLAG... -- ARG...: when ARG... does not start
# with --inside, private_ns_reexec with the same words (never returns);
# otherwise private_ns_require, with "pid" when the flags ask for a pid
# namespace, so the check always matches what was unshared. The caller then
# shifts the marker away.
private_ns_enter() {
  local words=("$@") pid=''
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
    -p | --pid | --pid=*) pid=pid ;;
    --*) ;;
    -*p*) pid=pid ;;
    esac
    shift
  done
  [ $# -gt 0 ] && shift
  if [ "${1:-}" != --inside ]; then
    private_ns_reexec "${words[@]}"
  fi
  private_ns_require $pid
}

# private_ns_dev [pts] [fd]: makes every mount private and puts a tmpfs on
# /dev that holds only the machine's /dev/null (bound, so it stays the real
# device); with "pts" also a devpts instance of its own at /dev/pts with
# /dev/ptmx; with "fd" the /dev/fd link (bash's <(...) needs it). Ends the
# driver with status 1 unless private_ns_require passed in this namespace,
# or when a mount fails.
private_ns_dev() {
  local opt pts='' fd='' hold
  for opt; do
    case $opt in
    pts) pts=1 ;;
    fd) fd=1 ;;
    *)
      echo "usage: private_ns_dev [pts] [fd]" >&2
      exit 1
      ;;
    esac
  done
  [ -n "${PRIVATE_NS_MNT:-}" ] && [ "$PRIVATE_NS_MNT" = "$(readlink /proc/self/ns/mnt)" ] ||
    private_ns_refuse "private_ns_require did not pass here"
  mount --make-rprivate / || exit 1
  # /dev/null is kept aside while the tmpfs covers /dev, then bound back.
  hold=$(mktemp -d /tmp/private-ns-dev.XXXXXX) || exit 1
  touch "$hold/null" && mount --bind /dev/null "$hold/null" || {
    rm -rf "$hold"
    exit 1
  }
  if ! { mount -t tmpfs tmpfs /dev && touch /dev/null && mount --bind "$hold/null" /dev/null; }; then
    umount "$hold/null"
    rm -rf "$hold"
    echo "cannot set up the private /dev" >&2
    exit 1
  fi
  umount "$hold/null"
  rm -rf "$hold"
  if [ -n "$pts" ]; then
    mkdir /dev/pts &&
      mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts &&
      ln -s pts/ptmx /dev/ptmx || exit 1
  fi
  if [ -n "$fd" ]; then
    ln -s /proc/self/fd /dev/fd || exit 1
  fi
}

# private_ns_tmp [KEEP...]: puts a private, empty tmpfs (mode 1777) on /tmp,
# for the fixed /tmp names of the programs (pid files, beamed objects) and
# whatever the driver makes there. Only these stay reachable, at their own
# paths, because a checkout or a build folder may itself lie under /tmp:
#   /tmp/.X11-unix/XN     the socket of $DISPLAY (":N", a test's Xvfb), alone
#                         in a private /tmp/.X11-unix, with a /tmp/.XN-lock
#                         naming this shell: an Xvfb started in here
#                         (private_ns_xvfb, tests/xvfb-run.sh) then never
#                         takes N nor the socket of a server outside
#   the checkout          the folder this file lies in, with its scripts
#   each KEEP path and the working folder, when under /tmp: the whole build
#                         folder (the one holding CMakeCache.txt) it lies
#                         in, else the path itself
# Pass the driver's own arguments as KEEP (programs and scripts to run).
# Ends the driver with status 1 unless private_ns_require passed here, or
# when a mount fails. Sets PRIVATE_NS_TMP.
private_ns_tmp() {
  local top p d rel old num keep=()
  private_ns_here
  mount --make-rprivate / || exit 1
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
  num=${DISPLAY:-}
  case $num in :[0-9]*) num=${num#:} && num=${num%%.*} ;; *) num='' ;; esac
  case $num in *[!0-9]*) num='' ;; esac
  for p in "$top" "$PWD" "$@"; do
    case $p in /*) ;; *) continue ;; esac
    p=$(readlink -f -- "$p") && [ -e "$p" ] || continue
    case $p in /tmp/?*) ;; *) continue ;; esac
    d=$p
    while [ "$d" != /tmp ]; do
      [ -f "$d/CMakeCache.txt" ] && p=$d && break
      d=$(dirname "$d")
    done
    keep+=("$p")
  done
  # The old /tmp stays reachable through a descriptor while the tmpfs
  # covers it, so each kept path is bound back from there.
  exec {old}</tmp || exit 1
  mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
  for p in "${keep[@]}"; do
    rel=${p#/tmp/}
    [ -e "/tmp/$rel" ] && continue # inside a path kept already
    if [ -d "/proc/self/fd/$old/$rel" ]; then
      mkdir -p "/tmp/$rel"
    else
      mkdir -p "$(dirname "/tmp/$rel")" && touch "/tmp/$rel"
    fi
    # -c: mount would otherwise resolve the descriptor to the new /tmp.
    mount -c --bind "/proc/self/fd/$old/$rel" "/tmp/$rel" || {
      echo "cannot keep $p in the private /tmp" >&2
      exit 1
    }
  done
  # The X sockets: the folder is this namespace's own, so no server
  # started in here can unlink and rebind another test's socket.
  mkdir -m 1777 /tmp/.X11-unix || exit 1
  if [ -n "$num" ] && [ -S "/proc/self/fd/$old/.X11-unix/X$num" ]; then
    printf '%10d\n' $$ >"/tmp/.X$num-lock" && touch "/tmp/.X11-unix/X$num" &&
      mount -c --bind "/proc/self/fd/$old/.X11-unix/X$num" "/tmp/.X11-unix/X$num" || {
      echo "cannot keep the socket of display :$num in the private /tmp" >&2
      exit 1
    }
  fi
  exec {old}<&-
  PRIVATE_NS_TMP=1
}

# private_ns_xvfb: after private_ns_tmp, starts an Xvfb of this namespace's
# own (screen XVFB_SCREEN, default 160x240x24) whose socket lives in the
# private /tmp/.X11-unix, exports DISPLAY and stops the server at exit
# (checks.sh's at_exit, so source checks.sh first). Ends the driver with
# status 1 when the server does not start.
private_ns_xvfb() {
  private_ns_here
  [ -n "${PRIVATE_NS_TMP:-}" ] || private_ns_refuse "private_ns_tmp did not run"
  declare -F at_exit >/dev/null || {
    echo "private_ns_xvfb: source tests/checks.sh first" >&2
    exit 1
  }
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb-start.sh" || exit 1
  xvfb_start || exit 1
  PRIVATE_NS_XVFB_PID=$XVFB_PID
  at_exit "kill $PRIVATE_NS_XVFB_PID 2>/dev/null; wait $PRIVATE_NS_XVFB_PID 2>/dev/null"
  export DISPLAY=:$XVFB_NUM
}

# private_ns_overlay DIR...: makes each system folder DIR (/etc, /usr/bin)
# writable for this namespace only: an overlay whose changes live in the
# private /tmp and vanish with the namespace. Call private_ns_tmp first;
# ends the driver with status 1 otherwise or when a mount fails.
private_ns_overlay() {
  local dir name
  private_ns_here
  [ -n "${PRIVATE_NS_TMP:-}" ] || private_ns_refuse "private_ns_tmp did not run"
  for dir; do
    case $dir in /?*) ;; *) private_ns_refuse "overlay of $dir: not an absolute path" ;; esac
    name=/tmp/.private-ns/overlay${dir//\//_}
    mkdir -p "$name/up" "$name/work" &&
      mount -t overlay overlay -o "lowerdir=$dir,upperdir=$name/up,workdir=$name/work" "$dir" || {
      echo "cannot put an overlay on $dir" >&2
      exit 1
    }
  done
}

# private_ns_own_xvfb: returns 0 when $DISPLAY is a local display served by
# an Xvfb that a process above this shell started (tests/xvfb-run.sh), 1
# otherwise: a user's desktop, Xephyr or another test's Xvfb. Drivers that
# move the pointer or type keys refuse to run unless it returns 0. Works in
# a network namespace of its own, not in a pid namespace of its own (the
# server is not visible there).
private_ns_own_xvfb() {
  local num ancestors=' ' p xpid inode
  num=${DISPLAY:-}
  case $num in :*) num=${num#:} ;; *) return 1 ;; esac
  num=${num%%.*}
  case $num in '' | *[!0-9]*) return 1 ;; esac
  p=$$
  while [ -n "$p" ] && [ "$p" -gt 1 ]; do
    ancestors+="$p "
    p=$(awk '/^PPid:/ {print $2}' "/proc/$p/status" 2>/dev/null)
  done
  for xpid in /proc/[0-9]*; do
    xpid=${xpid#/proc/}
    [ "$(basename "$(readlink "/proc/$xpid/exe" 2>/dev/null)")" = Xvfb ] || continue
    p=$(awk '/^PPid:/ {print $2}' "/proc/$xpid/status" 2>/dev/null)
    case $ancestors in *" $p "*) ;; *) continue ;; esac
    # The server's own network namespace lists its listening socket.
    inode=$(awk -v s="/tmp/.X11-unix/X$num" '$8 == s || $8 == "@" s {print $7; exit}' \
      "/proc/$xpid/net/unix" 2>/dev/null)
    [ -n "$inode" ] && ls -l "/proc/$xpid/fd" 2>/dev/null | grep -q "socket:\[$inode\]" && return 0
  done
  return 1
}

# private_ns_require_own_xvfb: ends the driver with status 1, saying why,
# unless private_ns_own_xvfb passes: the one refusal of every driver that
# moves the pointer or types keys.
private_ns_require_own_xvfb() {
  private_ns_own_xvfb || {
    echo "refusing to run on a display that is not our own Xvfb (DISPLAY=${DISPLAY:-})" >&2
    exit 1
  }
}

# private_ns_here: ends the driver with status 1 unless private_ns_require
# passed in this very shell and namespace.
private_ns_here() {
  [ -n "${PRIVATE_NS_MNT:-}" ] && [ "$PRIVATE_NS_MNT" = "$(readlink /proc/self/ns/mnt)" ] ||
    private_ns_refuse "private_ns_require did not pass here"
}

# private_ns_loopback: for drivers entered with -m -n. Ends the driver with
# status 1 unless private_ns_require passed in this shell and the network
# namespace is a fresh one (its only interface is lo, which it brings up),
# so servers a test starts listen on a loopback of its own, never on the
# machine's.
private_ns_loopback() {
  local links
  private_ns_here
  links=$(ip -o link show 2>/dev/null | awk -F': ' '{print $2}')
  [ "$links" = lo ] || private_ns_refuse "not a fresh network namespace"
  ip link set lo up || exit 1
}
