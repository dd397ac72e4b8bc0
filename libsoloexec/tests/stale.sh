# Stale pid files are deleted and a fresh instance started; names follow
# one level of symbolic link; a pid of 1 or less is never signalled.
# Usage: stale.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark

quit() {
  send rerun "$1" --quit
  wait_until 5 test ! -e "/proc/$2/exe" || fail "instance $2 did not quit"
}

gone() {
  printf 'soloexec: /proc/%s/exe doesn'"'"'t exist\nsoloexec: couldn'"'"'t get basename from /proc/%s/exe\n' "$1" "$1"
}

start_sleeper 60
other=$sleeper
(exit 0) &
dead=$!
wait $dead

# Pid file content | the pid whose /proc entry is missing, or the names that
# differ; then the launcher starts a new instance.
starts=0
while IFS='|' read -r content why; do
  printf '%s\n' "$content" >/tmp/lark.pid
  send rerun_or_run "$L" again
  new=$out
  starts=$((starts + 1))
  wait_lines start $starts
  expect "$(last start | cut -d' ' -f2)" "pid=$new" "pid file [$content]: a new instance"
  case $why in
  *!=*) expect_text "$T/err" "soloexec: $why
" ;;
  *) expect_text "$T/err" "$(gone "$why")
" ;;
  esac
  expect_text /tmp/lark.pid "$new
"
  quit "$L" "$new"
done <<CASES
not a number|0
|0
$dead|$dead
-1|-1
$other|sleep != lark
CASES
kill -0 $other 2>/dev/null || fail "the process of another program was signalled"
kill $other

# The instance that quit left its pid file behind; the next start finds it
# stale and replaces it.
old=$new
send rerun_or_run "$L"
expect_text "$T/err" "$(gone "$old")
"
wait_lines start $((starts + 1))
pid=$out
expect_text /tmp/lark.pid "$pid
"

# Names: a link names the program after its target, so the link and the
# program share one pid file; a path without '/' is the name itself.
ln -s "$L" "$T/alias"
n=$(lines call)
for path in "$T/alias" "$L" lark; do
  (cd "$T" && send rerun_or_run "$path" via)
  out=$(cat "$T/out")
  expect "$out" "$pid" "hand-over through [$path]"
  n=$((n + 1))
  wait_lines call $n
  expect "$(last call)" "call pid=$pid argc=2 usr1=free depth=1 [$path] [via]" "call through [$path]"
done
[ -e /tmp/alias.pid ] && fail "a link got a pid file of its own"

# A link to a link is followed one level only: its name never matches the
# running program, so every start replaces the last one's pid file.
ln -s alias "$T/alias2"
send rerun_or_run "$T/alias2"
first=$out
wait_lines start $((starts + 2))
expect_text /tmp/alias.pid "$first
"
send rerun_or_run "$T/alias2"
second=$out
expect_text "$T/err" "soloexec: lark != alias
"
[ "$second" != "$first" ] || fail "link to link matched"
wait_lines start $((starts + 3))
kill "$first" "$second"

# Pid 1 (here this driver, a shell) under a program of the same name: the
# names match, and still no signal is sent and no arg file written.
init=$(basename "$(readlink /proc/1/exe)")
cp "$PROBE" "$T/$init"
printf '1\n' >"/tmp/$init.pid"
send rerun "$T/$init" x
expect "$out" "-1 Operation not permitted" "pid 1"
expect_text "$T/err" "soloexec: rearg_process: refusing to signal pid 1
"
[ -e "/tmp/$init.arg" ] && fail "an arg file was written for pid 1"

# An instance whose /proc entry the launcher may not read is stale too.
chmod 755 "$T"
printf '%s\n' "$pid" >/tmp/lark.pid
chown nobody /tmp/lark.pid
if setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$PROBE"; then
  : >"$T/err"
  SOLOEXEC_PROBE_SEND=rerun setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$PROBE" "$L" x >"$T/out" 2>>"$T/err"
  expect "$(cat "$T/out")" "-1 Permission denied" "unreadable /proc entry"
  expect_text "$T/err" "soloexec: couldn't readlink /proc/$pid/exe
soloexec: couldn't get basename from /proc/$pid/exe
"
  [ -e /tmp/lark.pid ] && fail "stale pid file of an unreadable instance kept"
else
  echo "note: nobody cannot run $PROBE; unreadable /proc case skipped"
fi
kill "$pid"
finish
