#!/bin/bash
# Without an audio device tonwell says why and ends with status 0 before
# reading any command.  Runs in a private /dev.
#   tonwell_nodsp.sh TONWELL
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare makes here.
private_ns_enter -m -- "$@"
shift
bin=$1
work=$(mktemp -d /tmp/tonwell-nodsp.XXXXXX)
trap 'rm -rf "$work"' EXIT
private_ns_dev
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
