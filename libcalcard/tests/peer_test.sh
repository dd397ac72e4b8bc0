#!/bin/bash
# Debian's python3-vobject reads the VTODO and the card our writer emits.
# Usage: peer_test.sh calcard_peer_write peer_check.py
source "$(dirname "$0")/../../tests/checks.sh" || exit 1
set -u
work_dir
check "the writer writes both files" "$1" "$work/todo.vcs" "$work/card.vcf"
# Only the system's interpreter sees the Debian module.
check "python3-vobject reads the same values" \
  /usr/bin/python3 "$2" "$work/todo.vcs" "$work/card.vcf"
finish
