#!/bin/bash
# lircsend's refusals, in a private /dev: no device at all, and a device
# that is no LIRC driver (its receive mode cannot be asked).
#   lircsend_e2e.sh LIRCSEND
set -u
if [ "${1:-}" != --inside ]; then
    OUTER_MNT_NS=$(readlink /proc/self/ns/mnt) || exit 1
    export OUTER_MNT_NS
    exec unshare -m bash "$0" --inside "$@"
fi
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare made above: one other than its parent's (unshare execs this
# shell, so the parent is whoever started the script).
own_ns=$(readlink /proc/self/ns/mnt) parent_ns=$(readlink /proc/$PPID/ns/mnt)
if [ -z "${OUTER_MNT_NS:-}" ] || [ -z "$own_ns" ] || [ -z "$parent_ns" ] ||
    [ "$own_ns" = "$OUTER_MNT_NS" ] || [ "$own_ns" = "$parent_ns" ]; then
    echo "refusing to run outside a private mount namespace" >&2
    exit 1
fi
bin=$2
work=$(mktemp -d /tmp/lircsend-e2e.XXXXXX)
trap 'umount "$work/null" 2>/dev/null; rm -rf "$work"' EXIT
mount --make-rprivate /
touch "$work/null"
mount --bind /dev/null "$work/null"
mount -t tmpfs tmpfs /dev
touch /dev/null
mount --bind "$work/null" /dev/null
fail() { echo "FAIL: $*"; exit 1; }

"$bin" >"$work/out" 2>"$work/err"
rc=$?
[ $rc = 255 ] || fail "status $rc without /dev/lirc"
[ "$(cat "$work/err")" = "error opening /dev/lirc" ] || fail "message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "output: $(cat "$work/out")"

touch /dev/lirc
"$bin" >"$work/out" 2>"$work/err"
rc=$?
[ $rc = 255 ] || fail "status $rc for a non-LIRC device"
printf 'This program is only intended for receivers supporting the pulse/space layer.\nNote that this is no error, but this program simply makes no sense for your\nreceiver.\n' >"$work/want"
cmp -s "$work/want" "$work/out" || fail "notice: $(cat "$work/out")"
[ ! -s /dev/lirc ] || fail "the burst was written"
echo ok
