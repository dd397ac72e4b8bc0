#!/bin/bash
# Installs the Debian packages that building, testing and running the chosen
# components need. Idempotent and quiet when everything is there.
#
# Usage: scripts/setup.sh [--list] [COMPONENT...]
#   --list: print the packages the components need, one a line, and
#   install nothing.
#   COMPONENT: a component folder as CMake's COMPONENTS lists them
#   (session/zusm, apps/todolist ...); none given: $COMPONENTS (the same
#   semicolon list that scripts/test.sh and scripts/run.sh pass to CMake);
#   that empty too: every component.
#
# packages.d/*.txt hold one package a line ('#' starts a comment). A file
# serves the components named in a line "# for: FOLDER..."; without one, the
# components that have the file's name as a part of their folder
# (session.txt serves session/zusm and session/zuwm-standin, kifuban.txt
# games/kifuban); a file that serves no component (base.txt) is always
# installed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

list=
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
chosen=("$@")
if [ ${#chosen[@]} = 0 ] && [ -n "${COMPONENTS:-}" ]; then
  IFS=';' read -r -a chosen <<<"$COMPONENTS"
fi

# serves FILE COMPONENT: is FILE for COMPONENT?
serves() {
  local file=$1 comp=$2 stem for
  for=$(sed -n 's/^# *for: *//p' "$file" | tr '\n' ' ')
  if [ -n "$for" ]; then
    case " $for " in *" $comp "*) return 0 ;; esac
    return 1
  fi
  stem=$(basename "$file" .txt)
  case "/$comp/" in *"/$stem/"*) return 0 ;; esac
  return 1
}

# serves_any FILE: does FILE serve any component of the tree?
serves_any() {
  local comp
  for comp in $(cd "$top" && find . -name CMakeLists.txt -not -path './build*' \
    -not -path ./CMakeLists.txt -not -path '*/tests/*' -printf '%h\n' | sed 's|^\./||'); do
    serves "$1" "$comp" && return 0
  done
  return 1
}

files=()
for f in "$top"/packages.d/*.txt; do
  if [ ${#chosen[@]} = 0 ] || ! serves_any "$f"; then
    files+=("$f")
    continue
  fi
  for comp in "${chosen[@]}"; do
    if serves "$f" "${comp%/}"; then
      files+=("$f")
      break
    fi
  done
done

wanted=$(sed -e 's/#.*//' "${files[@]}" | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
if [ -n "$list" ]; then
  echo "$wanted"
  exit 0
fi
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
