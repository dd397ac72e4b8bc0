#!/bin/bash
# scripts/setup.sh picks the packages.d files of the chosen components:
# their own files, by name or by a "# for:" line, and the files that serve
# no component; every file when none is chosen. Reads the tree's own
# packages.d and installs nothing (--list).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
setup=$here/../scripts/setup.sh
# the choice of the run that started this test is not the one tested
unset COMPONENTS

has() { grep -qx "$2" <<<"$1"; }
session=$("$setup" --list session/zusm)
kifuban=$(COMPONENTS="games/kifuban" "$setup" --list)
both=$(COMPONENTS="session/zusm;games/kifuban" "$setup" --list)
all=$("$setup" --list)

check "session: its own package" has "$session" evilwm
check "session: not the Go recorder's" eval '! has "$session" gnugo'
check "session: the base packages" has "$session" cmake
check "kifuban from \$COMPONENTS: its own package" has "$kifuban" gnugo
check "kifuban: not the session's" eval '! has "$kifuban" evilwm'
check "two components: both" eval 'has "$both" gnugo && has "$both" evilwm'
check "none chosen: every file" eval 'has "$all" gnugo && has "$all" evilwm && has "$all" bison'
expect "$(sort <<<"$all" | uniq -d)" "" "each package once"

# A "# for:" line names the components of a file whatever its name.
work_dir
mkdir -p "$work/scripts" "$work/packages.d" "$work/apps/one" "$work/apps/two"
cp "$setup" "$work/scripts/"
touch "$work/apps/one/CMakeLists.txt" "$work/apps/two/CMakeLists.txt"
printf 'always-pkg\n' >"$work/packages.d/base.txt"
printf '# for: apps/two\ntwo-pkg\n' >"$work/packages.d/shared.txt"
printf 'one-pkg\n' >"$work/packages.d/one.txt"
expect "$("$work/scripts/setup.sh" --list apps/two | tr '\n' ' ')" "always-pkg two-pkg " "# for: line"
expect "$("$work/scripts/setup.sh" --list apps/one | tr '\n' ' ')" "always-pkg one-pkg " "file named for the folder"
finish
