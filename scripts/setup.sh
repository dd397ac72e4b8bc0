#!/bin/bash
# Installs the Debian packages that building and testing need: the union of
# packages.d/*.txt (one package a line, '#' starts a comment). Idempotent and
# quiet when everything is there.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
wanted=$(sed -e 's/#.*//' "$top"/packages.d/*.txt | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for p in $wanted; do
  st=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$st" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
