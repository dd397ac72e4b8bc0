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
unset PRIVATE_NS_MNT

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
