#!/bin/bash
# lircsend's refusals, in a private /dev: no device at all, and a device
# that is no LIRC driver (its receive mode cannot be asked).
#   lircsend_e2e.sh LIRCSEND
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare makes here.
private_ns_enter -m -- "$@"
shift
bin=$1
work_dir
private_ns_dev

"$bin" >"$work/out" 2>"$work/err"
expect "$?" 255 "no /dev/lirc: status"
expect "$(cat "$work/err")" "error opening /dev/lirc" "no /dev/lirc: message"
expect "$(cat "$work/out")" "" "no /dev/lirc: no output"

touch /dev/lirc
"$bin" >"$work/out" 2>"$work/err"
expect "$?" 255 "no LIRC driver: status"
printf 'This program is only intended for receivers supporting the pulse/space layer.\nNote that this is no error, but this program simply makes no sense for your\nreceiver.\n' >"$work/want"
check "no LIRC driver: the notice" cmp -s "$work/want" "$work/out"
check "no LIRC driver: no burst written" test ! -s /dev/lirc
finish
