#!/bin/bash
# Runs a quillo test binary on a loopback of its own: a private mount and
# network namespace whose only interface is lo.
#   net_test.sh BINARY [ARG...]
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
private_ns_enter -m -n -- "$@"
shift
private_ns_loopback
exec "$@"
