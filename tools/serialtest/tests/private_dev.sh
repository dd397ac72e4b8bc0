#!/bin/bash
# Runs a test program in a private /dev of its own: /dev/null and a fresh
# pseudo-terminal instance, so that the tests' pseudo-terminals are not the
# machine's.
#   private_dev.sh PROGRAM [ARG]...
set -u
if [ "${1:-}" != --inside ]; then
    OUTER_MNT_NS=$(readlink /proc/self/ns/mnt) || exit 1
    export OUTER_MNT_NS
    exec unshare -m bash "$0" --inside "$@"
fi
shift
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare made above: one other than its parent's (unshare execs this
# shell, so the parent is whoever started the script).
own_ns=$(readlink /proc/self/ns/mnt) parent_ns=$(readlink /proc/$PPID/ns/mnt)
if [ -z "${OUTER_MNT_NS:-}" ] || [ -z "$own_ns" ] || [ -z "$parent_ns" ] ||
    [ "$own_ns" = "$OUTER_MNT_NS" ] || [ "$own_ns" = "$parent_ns" ]; then
    echo "refusing to run outside a private mount namespace" >&2
    exit 1
fi
work=$(mktemp -d /tmp/serialtest-dev.XXXXXX)
mount --make-rprivate /
touch "$work/null"
mount --bind /dev/null "$work/null"
mount -t tmpfs tmpfs /dev
touch /dev/null
mount --bind "$work/null" /dev/null
umount "$work/null"
rm -rf "$work"
mkdir /dev/pts
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts
ln -s pts/ptmx /dev/ptmx
ln -s /proc/self/fd /dev/fd
# The test program checks this before it opens anything under /dev.
export SERIALTEST_PRIVATE_DEV=$own_ns
exec "$@"
