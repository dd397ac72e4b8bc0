#!/bin/bash
# scripts/run.sh starts no session when scripts/install-programs.sh refuses
# the run's prefix (one an older run left unmarked): it says why and stops
# before the X server, leaving the prefix whole. Its own prefix, or an
# install that fails partway, goes on to the X server. Runs a copy of the
# script in a tree of its own (a stub setup, a one-program build, an X
# server that notes its start and ends at once), in a private mount
# namespace whose /tmp takes the stage the script makes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-ns.sh" || exit 1
private_ns_enter -m -- "$@"
shift # the --inside marker
private_ns_tmp "$@"
source "$here/checks.sh" || exit 1
work_dir

top=$work/top
mkdir -p "$top/scripts" "$top/tests" "$work/bin"
cp "$here/../scripts/run.sh" "$here/../scripts/install-programs.sh" "$top/scripts/"
cp "$here/private-ns.sh" "$top/tests/"
printf '#!/bin/sh\nexit 0\n' >"$top/scripts/setup.sh"
printf '#!/bin/sh\n' >"$top/tool"
chmod 755 "$top/scripts/setup.sh" "$top/tool"
cat >"$top/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.13)
project(stub NONE)
# the session manager run.sh looks for, and one program to install
file(WRITE ${CMAKE_BINARY_DIR}/session/zusm/zusm "#!/bin/sh\n")
file(CHMOD ${CMAKE_BINARY_DIR}/session/zusm/zusm
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
install(PROGRAMS tool DESTINATION bin)
install(CODE "if(DEFINED ENV{STUB_INSTALL_FAILS})
  message(FATAL_ERROR \"stub install failed\")
endif()")
EOF
{
  echo '#!/bin/sh'
  echo 'echo started >>"$XVFB_LOG"'
  echo 'exit 1'
} >"$work/bin/Xvfb"
chmod 755 "$work/bin/Xvfb"
export PATH=$work/bin:$PATH XVFB_LOG=$work/xvfb.log ORGANISER_BUILD=$work/build
unset DISPLAY COMPONENTS
prefix=$work/build/run-prefix

# session [VAR=VALUE...]: runs the copied run.sh to its end; $out is what
# it wrote, $rc its status, $started whether it started the X server.
session() {
  rm -f "$XVFB_LOG"
  out=$(env "$@" bash "$top/scripts/run.sh" 2>&1)
  rc=$?
  started=no
  [ -s "$XVFB_LOG" ] && started=yes
}

# A missing prefix is made and the run goes on: the stand-in X server is
# what a run reaches next.
session
check "a fresh prefix: installed" grep -qx "run:   bin: tool" <<<"$out"
expect "$started" yes "a fresh prefix: the X server is started"

# An install that fails in its own prefix goes on with what is there.
session STUB_INSTALL_FAILS=1
check "a failed install: said" grep -q "run: installing into $prefix failed; the session lacks programs" <<<"$out"
expect "$started" yes "a failed install: the X server is started"

# An older run's prefix, without the mark: refused, the run stops.
rm -rf "$prefix"
mkdir -p "$prefix/bin"
printf '#!/bin/sh\n' >"$prefix/bin/tool"
session
check "an unmarked prefix: the install script's reason" \
  grep -q "install-programs: $prefix is neither empty nor a prefix made here" <<<"$out"
check "an unmarked prefix: run says it stops" \
  grep -qF "run: $prefix was not made by scripts/install-programs.sh; remove it (rm -rf '$prefix') or choose another ORGANISER_BUILD: no session started" <<<"$out"
check "an unmarked prefix: no word of a session after it" eval '! grep -q "device display\|lacks programs" <<<"$out"'
expect "$rc" 1 "an unmarked prefix: run fails"
expect "$started" no "an unmarked prefix: no X server started"
expect "$(cd "$prefix" && find . | sort | tr '\n' ' ')" ". ./bin ./bin/tool " "the unmarked prefix is left whole"
finish
