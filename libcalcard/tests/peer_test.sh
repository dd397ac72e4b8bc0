#!/bin/bash
# Debian's python3-vobject reads the VTODO and the card our writer emits.
# Usage: peer_test.sh calcard_peer_write peer_check.py
set -eu
dir=$(mktemp -d /tmp/calcard-peer.XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$1" "$dir/todo.vcs" "$dir/card.vcf"
# Only the system's interpreter sees the Debian module.
/usr/bin/python3 "$2" "$dir/todo.vcs" "$dir/card.vcf"
