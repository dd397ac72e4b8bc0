#!/bin/bash
# lircsend's refusals, in a private /dev: no device at all, and a device
# that is no LIRC driver (its receive mode cannot be asked).
#   lircsend_e2e.sh LIRCSEND
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare makes here.
private_ns_enter -m -- "$@"
shift
bin=$1
work=$(mktemp -d /tmp/lircsend-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
private_ns_dev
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
