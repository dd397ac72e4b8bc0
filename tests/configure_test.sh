#!/bin/bash
# The top CMakeLists.txt configured as a user configures it, into folders of
# this test's own (configure only, nothing built): a COMPONENTS entry that
# is no component stops the configure and is named; the tree, with the
# components of the build that runs this test, configures without its tests.
# Usage: configure_test.sh SOURCE_DIR [COMPONENT...]   (none: every one)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
top=$1
shift
chosen=$(IFS=';' && echo "$*")
work_dir

# configure NAME ARG...: configures into $work/NAME, output in $work/NAME.log;
# $rc is cmake's status.
configure() {
  local name=$1
  shift
  cmake -S "$top" -B "$work/$name" "$@" >"$work/$name.log" 2>&1
  rc=$?
}

# case | COMPONENTS | the entry the error names
while IFS='|' read -r name list wrong; do
  configure "$name" -DCOMPONENTS="$list"
  check "$name: refused" test "$rc" != 0
  check "$name: names \"$wrong\"" grep -qF "unknown component \"$wrong\"" "$work/$name.log"
  check "$name: no component configured" test ! -e "$work/$name/libsoloexec"
done <<'EOF'
misspelt|apps/todolst|apps/todolst
after-a-good-one|libsoloexec;tools/solexec|tools/solexec
wrong-case|Libsoloexec|Libsoloexec
a-part-of-one|apps|apps
EOF

# A folder typed with its trailing slash is the component.
configure slash -DCOMPONENTS="libsoloexec/"
expect "$rc" 0 "trailing slash: configures"
check "trailing slash: libsoloexec configured" test -d "$work/slash/libsoloexec"

configure no-tests -DBUILD_TESTING=OFF -DCOMPONENTS="$chosen"
expect "$rc" 0 "BUILD_TESTING=OFF: configures${chosen:+ ($chosen)}"
[ "$rc" = 0 ] || tail -n 20 "$work/no-tests.log"
check "BUILD_TESTING=OFF: no tests" test ! -e "$work/no-tests/CTestTestfile.cmake"
check "BUILD_TESTING=OFF: no test harness" test ! -e "$work/no-tests/tests"
finish
