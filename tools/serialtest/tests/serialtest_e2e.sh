#!/bin/bash
# Runs serialtest against a pseudo-terminal standing at /dev/ttyS1 of a
# private /dev (mount and pid namespace), with peer.py at its far end.
#   serialtest_e2e.sh SERIALTEST PEER
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
# Everything below mounts over system paths, so it runs only as pid 1 of
# the namespaces unshare makes here.
private_ns_enter -m -p -f --mount-proc -- "$@"
shift
bin=$1 peer=$2
work_dir
at_exit 'kill $(jobs -p) 2>/dev/null'
# The private /dev has /dev/null and pseudo-terminals of its own for socat.
private_ns_dev pts fd
touch /dev/ttyS1
# socat splits its EXEC line at every space, a path's too
path_command serial-peer /usr/bin/python3 -u "$peer"

# A peer on a fresh pseudo-terminal; its slave end becomes /dev/ttyS1.
start_peer() {
    umount /dev/ttyS1 2>/dev/null
    rm -f "$work/link"
    socat PTY,link="$work/link",rawer EXEC:"serial-peer $1" 2>"$work/socat.err" &
    for _ in $(seq 100); do [ -e "$work/link" ] && break; sleep 0.05; done
    [ -e "$work/link" ] || { cat "$work/socat.err"; return 1; }
    mount --bind "$(readlink -f "$work/link")" /dev/ttyS1
}
run() {  # stdin text
    printf "$1" | timeout 20 "$bin" 2>"$work/err"
    echo $? >"$work/rc"
}

banner='Kovalink test 0.01: serial/IrDA port loop-back tester'
main_menu=$(printf ' 1) for ttyS1,\t 2) for exit')
port_menu=$(printf ' 1) for send receive\n 2) for echo test\n 4) for exit')

# Both tests pass against an answering peer; "1x" counts as 1, an empty
# line and other characters show the menu again.
start_peer double
run '\n1x\n9\n1\n2\n4\n2\n'
{
    echo "$banner"
    echo "$main_menu"
    echo "$main_menu"
    echo " TTYS1 test"
    echo "$port_menu"
    echo "$port_menu"
    echo "serial port test OK."
    echo "$port_menu"
    printf 'input =  \033, (0x1b)\n'
    echo "serial port test OK."
    echo "$port_menu"
    echo "$main_menu"
} >"$work/want"
expect "$(cat "$work/rc")" 0 "good peer: status"
expect "$(cat "$work/err")" "$(cat "$work/want")" "good peer: transcript"

# A plug that returns each byte once and then hangs up fails the test.
start_peer once
run '1\n1\n4\n2\n'
expect "$(cat "$work/rc")" 1 "hang-up: status"
expect "$(tail -2 "$work/err")" "$(printf 'serial test failed!!!\nttys1 test fail!!!')" "hang-up: messages"

# End of input at either menu ends the program.
start_peer double
run ''
expect "$(cat "$work/rc")" 0 "end of input at the main menu: status"
expect "$(tail -1 "$work/err")" "$main_menu" "end of input at the main menu: last line"
run '1\n'
expect "$(cat "$work/rc")" 0 "end of input at the port menu: status"
expect "$(tail -1 "$work/err")" " 4) for exit" "end of input at the port menu: last line"

# The port never becomes the controlling terminal, even of a session
# leader that has none.
mkfifo "$work/menu"
rm -f "$work/err"  # the menu looked for below is this run's, not the last one's
setsid "$bin" <"$work/menu" 2>"$work/err" &
pid=$!
exec 3>"$work/menu"
printf '1\n' >&3
wait_until 5 "grep -q ' 4) for exit' '$work/err'" && ok "port menu shown" || fail "no port menu: $(cat "$work/err")"
read -r stat <"/proc/$pid/stat"
set -- ${stat##*) }  # state ppid pgrp session tty_nr ...
expect "$4" "$pid" "serialtest is a session leader here"
expect "$5" 0 "the port is no controlling terminal"
printf '4\n2\n' >&3
exec 3>&-
wait $pid
expect "$?" 0 "status after leaving"

# No port at all.
umount /dev/ttyS1
rm -f /dev/ttyS1
run '1\n2\n'
expect "$(cat "$work/rc")" 1 "no port: status"
expect "$(tail -2 "$work/err")" "$(printf '/dev/ttyS1: No such file or directory\nttys1 test fail!!!')" "no port: messages"

# A port that is no terminal.
touch /dev/ttyS1
run '1\n2\n'
expect "$(tail -2 "$work/err")" "$(printf 'tcgetattr failed\nttys1 test fail!!!')" "not a terminal: messages"
finish
