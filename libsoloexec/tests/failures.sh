# The library's failed steps and their exact messages: a missing program, a
# pid file the child cannot create, a short write of the arg file, and a
# registering program whose own path is gone.
# Usage: failures.sh PROBE
source "$(dirname "$0")/lib.sh"
PROBE=$1

cp "$PROBE" "$T/lark"
L=$T/lark

# A missing program: rerun alone, and rerun_or_run, which tries run too.
send rerun "$T/missing" a
expect "$out" "-1 No such file or directory" "rerun of a missing program"
expect_text "$T/err" "soloexec: rerun: stat $T/missing: No such file or directory
"
send rerun_or_run "$T/missing" a
expect "$out" "-1 No such file or directory" "rerun_or_run of a missing program"
expect_text "$T/err" "soloexec: rerun: stat $T/missing: No such file or directory
soloexec: run stat $T/missing: No such file or directory
"
[ -n "$(ls /tmp/*.pid 2>/dev/null)" ] && fail "a missing program left a pid file"

# A name of 252 characters makes "/tmp/<name>.pid" one component too long:
# the launcher cannot make the pid file, and nothing is started.
long=$(head -c 252 /dev/zero | tr '\0' n)
cp "$PROBE" "$T/$long"
send rerun_or_run "$T/$long"
expect "$out" "-1 File name too long" "a pid file that cannot be made"
expect_text "$T/err" "soloexec: rerun_or_run open /tmp/$long.pid: File name too long
"
expect "$(instances "$long")" 0 "the program runs without its pid file"
expect "$(lines start)" 0 "the program started without its pid file"

# A write of the arg file that falls short (file size limit 0, SIGXFSZ
# ignored so that the write fails with EFBIG): no signal is sent.  The
# launcher's standard error is a pipe, which the limit does not touch.
send rerun_or_run "$L"
pid=$out
wait_lines call 1
(
  trap '' XFSZ
  ulimit -f 0
  SOLOEXEC_PROBE_SEND=rerun exec "$PROBE" "$L" a b
) 2>&1 | cat >"$T/short"
expect_text "$T/short" "soloexec: rearg_process fwrite /tmp/lark.arg: File too large.
-1 File too large
"
# Callbacks come in order: one for the short write would come before this.
send rerun "$L" after-short
wait_lines call 2
expect "$(grep ^call "$T/log" | sed 's/.*depth=1 //')" "[$L]
[$L] [after-short]" "a hand-over whose block was not written reached the callback"

# A program registering under a path that does not exist: no callback.
(exec -a "$T/gone" "$PROBE" 2>"$T/reg.err")
expect "$?" 2 "soloexec_callback failed"
expect_text "$T/reg.err" "soloexec: soloexec_callback lstat $T/gone: No such file or directory
"
expect "$(lines call)" 2 "a failed registration called the callback"

# A program started by name through PATH, as a shell starts it from another
# folder: it registers under that name and gets its own arguments.
mkdir "$T/bin"
cp "$PROBE" "$T/bin/robin"
(cd / && PATH=$T/bin:$PATH SOLOEXEC_PROBE_TIMEOUT=1 robin x 2>"$T/reg.err")
expect "$?" 3 "a program found through PATH registered and ran its loop"
expect_text "$T/reg.err" ""
expect "$(last call | sed 's/pid=[0-9]* //')" "call argc=2 usr1=free depth=1 [robin] [x]" \
  "a program found through PATH gets its own arguments"

kill "$pid"
finish
