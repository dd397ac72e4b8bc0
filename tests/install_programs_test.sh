#!/bin/bash
# scripts/install-programs.sh replaces only a prefix it made itself: a
# missing or empty folder is used, its own prefix is made anew, and any
# other folder that holds something is refused and left whole. Installs a
# one-program build of its own into temporary folders.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh" || exit 1
install=$here/../scripts/install-programs.sh
work_dir

mkdir "$work/src"
printf '#!/bin/sh\n' >"$work/src/tool"
printf 'cmake_minimum_required(VERSION 3.13)\nproject(one NONE)\ninstall(PROGRAMS tool DESTINATION bin)\n' \
  >"$work/src/CMakeLists.txt"
cmake -S "$work/src" -B "$work/build" >/dev/null || fatal "the build of one program"

# state DIR: every path below DIR with its type and content, to tell that
# nothing of it changed
state() {
  (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -print0 | sort -z | xargs -0r md5sum)
}

# A missing prefix, an empty one, then the first again: made, used, made anew
# (a file left in it goes).
check "a missing prefix is made" "$install" "$work/build" "$work/new"
expect "$("$install" "$work/build" "$work/new")" "bin: tool" "what it says it installed"
mkdir "$work/empty"
check "an empty folder is used" "$install" "$work/build" "$work/empty"
check "the empty folder holds the program" test -x "$work/empty/bin/tool"
touch "$work/new/stale"
check "its own prefix is made anew" "$install" "$work/build" "$work/new"
check "its own prefix holds the program" test -x "$work/new/bin/tool"
check "what was left in its own prefix is gone" test ! -e "$work/new/stale"

# An install that fails is no refusal: it has its own status.
"$install" "$work/src" "$work/not-built" 2>/dev/null
expect "$?" 1 "an install from a folder that is no build fails with 1"

# Folders that hold something not made here: refused (status 2) and left
# whole.
mkdir -p "$work/home/.local/bin" "$work/home/.local/share/keep"
printf 'mine\n' >"$work/home/.local/bin/script"
mkdir "$work/planted"
printf 'x\n' >"$work/planted/file"
cp "$work/new/.install-programs" "$work/mark-text"
ln -s ../mark-text "$work/planted/.install-programs" # a mark that is a link
mkdir "$work/forged"
printf 'another text\n' >"$work/forged/.install-programs"
printf 'a file\n' >"$work/plain-file"
mkdir "$work/empty2"
ln -s empty2 "$work/link-to-empty"
for p in home/.local planted forged plain-file link-to-empty; do
  before=$(state "$work")
  out=$("$install" "$work/build" "$work/$p" 2>&1)
  rc=$?
  expect "$rc" 2 "$p refused"
  check "$p: the reason said" grep -q "install-programs: $work/$p is neither empty nor a prefix made here" <<<"$out"
  expect "$(state "$work")" "$before" "$p left whole"
done
# A folder whose entries cannot be listed (no read permission) is not
# taken for an empty one. Root reads every folder, so root runs the script
# as nobody, from a copy that nobody can reach.
mkdir "$work/unlisted"
printf 'mine\n' >"$work/unlisted/file"
as=()
if [ "$(id -u)" = 0 ]; then
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown -R nobody "$work/unlisted"
  chmod 711 "$work"
fi
cp "$install" "$work/install-programs.sh"
chmod 0333 "$work/unlisted"
"${as[@]}" test -x "$work/install-programs.sh" || fatal "the copy of the script cannot be reached"
out=$("${as[@]}" "$work/install-programs.sh" "$work/build" "$work/unlisted" 2>&1)
rc=$?
chmod 0755 "$work/unlisted"
expect "$rc" 2 "a folder that cannot be listed is refused"
check "... for the reason said" grep -q "install-programs: $work/unlisted is neither empty nor a prefix made here" <<<"$out"
expect "$(ls -A "$work/unlisted")" "file" "the folder that cannot be listed is left whole"
finish
