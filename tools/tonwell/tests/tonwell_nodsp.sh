#!/bin/bash
# Without a usable audio device tonwell says why and ends with status 1
# before reading any command.  Runs in a private /dev.
#   tonwell_nodsp.sh TONWELL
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
printf 'v\n' >"$work/script"

"$bin" "$work/script" >"$work/out" 2>"$work/err"
expect "$?" 1 "no /dev/dsp: status"
expect "$(cat "$work/err")" "initdsp(): Can't open dsp: No such file or directory" "no /dev/dsp: message"
check "no /dev/dsp: no command read" test ! -s "$work/out"

# A /dev/dsp that is no sound device fails its first ioctl.
touch /dev/dsp
"$bin" "$work/script" >"$work/out" 2>"$work/err"
expect "$?" 1 "no sound device: status"
check "no sound device: message" grep -q "^initdsp(): Can't reset dsp: " "$work/err"
check "no sound device: no command read" test ! -s "$work/out"

"$bin" /nonexistent/script 2>"$work/err"
expect "$?" 1 "missing script: status"
expect "$(cat "$work/err")" "Can not open file: No such file or directory" "missing script: message"
finish
