#!/bin/bash
# Without an audio device tonwell says why and ends with status 0 before
# reading any command.  Runs in a private /dev.
#   tonwell_nodsp.sh TONWELL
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
work=$(mktemp -d /tmp/tonwell-nodsp.XXXXXX)
trap 'umount "$work/null" 2>/dev/null; rm -rf "$work"' EXIT
mount --make-rprivate /
touch "$work/null"
mount --bind /dev/null "$work/null"
mount -t tmpfs tmpfs /dev
touch /dev/null
mount --bind "$work/null" /dev/null
printf 'v\n' >"$work/script"
"$bin" "$work/script" >"$work/out" 2>"$work/err"
rc=$?
[ $rc = 0 ] || { echo "FAIL: status $rc"; exit 1; }
[ "$(cat "$work/err")" = "initdsp(): Can't open dsp: No such file or directory" ] || { echo "FAIL: $(cat "$work/err")"; exit 1; }
[ ! -s "$work/out" ] || { echo "FAIL: commands were read"; exit 1; }
# A /dev/dsp that is no sound device fails its first ioctl.
touch /dev/dsp
"$bin" "$work/script" >"$work/out" 2>"$work/err"
grep -q "^initdsp(): Can't reset dsp: " "$work/err" || { echo "FAIL: $(cat "$work/err")"; exit 1; }
"$bin" /nonexistent/script 2>"$work/err"
rc=$?
[ $rc = 1 ] && [ "$(cat "$work/err")" = "Can not open file: No such file or directory" ] || { echo "FAIL: missing script: $rc $(cat "$work/err")"; exit 1; }
echo ok
