#!/bin/bash
# Runs a test program in a private /dev of its own: /dev/null and a fresh
# pseudo-terminal instance, so that the tests' pseudo-terminals are not the
# machine's.
#   private_dev.sh PROGRAM [ARG]...
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare makes here.
private_ns_enter -m -- "$@"
shift
private_ns_dev pts fd
# The test program checks this before it opens anything under /dev.
export SERIALTEST_PRIVATE_DEV=$PRIVATE_NS_MNT
exec "$@"
