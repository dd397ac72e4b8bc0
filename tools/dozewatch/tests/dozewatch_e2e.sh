#!/bin/bash
# Runs dozewatch for real inside a private mount and pid namespace: a fixture
# stands over /proc/interrupts, /etc, /run and /dev are private, and a small
# listener on /dev/log catches what it logs.  The sleep command only notes
# when it ran.
#   dozewatch_e2e.sh DOZEWATCH LOGSINK SCENARIO
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
# Everything below mounts over system paths, so it runs only as pid 1 of
# the namespaces unshare makes here.
private_ns_enter -m -p -f --mount-proc -- "$@"
shift
bin=$1 sink=$2 scenario=$3

work=$(mktemp -d /tmp/dozewatch-e2e.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; for m in /etc "$work/etc"; do umount -l "$m" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL ($scenario): $*"; echo "-- log:"; cat "$work/log" 2>/dev/null; exit 1; }

private_ns_dev
# /etc stays readable (alternatives, the shell's files) but writes stay here.
mkdir "$work/etc"
mount -t tmpfs tmpfs "$work/etc"
mkdir "$work/etc/upper" "$work/etc/work"
mount -t overlay overlay -o lowerdir=/etc,upperdir="$work/etc/upper",workdir="$work/etc/work" /etc
rm -f /etc/dozewatch.conf
mount -t tmpfs tmpfs /run

# The fixture: a keyboard and a network card on a machine with two CPUs,
# their names past the 63rd character of their lines; the counts move on
# the second CPU only.
irqs() {
    printf '           CPU0       CPU1\n' >"$work/interrupts"
    printf '  1: %10d %10d   IO-APIC    1-edge      i8042-with-a-long-chip-name keyboard\n' 7 "$1" >>"$work/interrupts"
    printf '  5: %10d %10d   IO-APIC    5-fasteoi   a-long-network-chip-name-here eth0\n' 3 "${2:-100}" >>"$work/interrupts"
}
irqs 10
mount --bind "$work/interrupts" /proc/interrupts

: >"$work/log"
/usr/bin/python3 -I "$sink" /dev/log "$work/log" &
for _ in $(seq 100); do [ -S /dev/log ] && break; sleep 0.05; done
[ -S /dev/log ] || fail "no log listener"

record="date +%s%3N >> $work/slept"
now() { date +%s%3N; }
runs() { [ -f "$work/slept" ] && wc -l <"$work/slept" || echo 0; }
# waits up to $2 seconds for at least $1 runs of the sleep command
wait_runs() {
    local i
    for ((i = 0; i < $2 * 20; i++)); do
        [ "$(runs)" -ge "$1" ] && return 0
        sleep 0.05
    done
    return 1
}
wait_log() {
    local i
    for ((i = 0; i < $2 * 20; i++)); do
        grep -Eq "$1" "$work/log" && return 0
        sleep 0.05
    done
    return 1
}
# waits for the first scan of a daemon started with -d 2>"$work/debug",
# so that its SIGHUP handler is in place
wait_started() {
    local i
    for ((i = 0; i < 200; i++)); do
        grep -q "Event happened" "$work/debug" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
# milliseconds between $1 and the first (or $2-th) run
ran_after() { echo $(( $(sed -n "${2:-1}p" "$work/slept") - $1 )); }
at_least() { [ "$1" -ge "$2" ]; }

case $scenario in
options)
    check() {  # status, stream, text, args...
        local want=$1 stream=$2 text=$3 rc
        shift 3
        "$bin" "$@" >"$work/out" 2>"$work/err"
        rc=$?
        [ "$rc" = "$want" ] || fail "$* gave status $rc, not $want"
        grep -qxF -- "$text" "$work/$stream" || fail "$* did not write '$text' to $stream: $(cat "$work/$stream")"
    }
    usage='Usage: dozewatch [-s command] [-u n] [-U n] [-i n [-i n ..]] [-a] [-n] [-d] [-c n]'
    check 1 err 'dozewatch: bad irq number 300' -n -i 300
    check 1 err 'dozewatch: bad sleep time 0' -n -c 0
    check 1 err "$usage" -n -s /bin/true stray
    check 0 out "$usage" -h
    ;;
config)
    echo "sleeptime 0" >/etc/dozewatch.conf
    timeout 5 "$bin" -n -u 1 -c 1 --sleep-command="$record"
    [ $? = 0 ] || fail "sleeptime 0 did not end the daemon with status 0"
    echo "sleeptime abc" >/etc/dozewatch.conf
    timeout 5 "$bin" -n -c 1 --sleep-command="$record" 2>"$work/err"
    [ $? = 1 ] || fail "a non-numeric sleeptime was not an error"
    grep -qxF "dozewatch: bad sleeptime in /etc/dozewatch.conf" "$work/err" || fail "message: $(cat "$work/err")"
    [ "$(runs)" = 0 ] || fail "the sleep command ran"
    # The file overrides -u.
    echo "sleeptime 2" >/etc/dozewatch.conf
    t0=$(now)
    "$bin" -n -u 100 -c 1 --sleep-command="$record" &
    wait_runs 1 10 || fail "sleeptime 2 did not make the daemon sleep"
    at_least "$(ran_after "$t0")" 1500 || fail "slept after $(ran_after "$t0") ms"
    kill $!
    # Another first key leaves -u in force.
    rm "$work/slept"
    echo "idletime 100" >/etc/dozewatch.conf
    t0=$(now)
    "$bin" -n -u 2 -c 1 --sleep-command="$record" &
    wait_runs 1 10 || fail "-u 2 was not used"
    kill $!
    ;;
quiet)
    # -u 3 -c 1: the first scan sees the keyboard's 10, three quiet scans
    # follow; the command's failure is logged and the loop goes on.
    t0=$(now)
    "$bin" -n -u 3 -c 1 --sleep-command="$record; exit 3" &
    pid=$!
    wait_runs 2 15 || fail "the sleep command did not run twice"
    at_least "$(ran_after "$t0")" 2500 || fail "first sleep after $(ran_after "$t0") ms"
    at_least "$(ran_after "$t0" 2)" 5500 || fail "second sleep after $(ran_after "$t0" 2) ms"
    grep -q "dozewatch\[$pid\]: forcing sleep" "$work/log" || fail "no forcing sleep"
    grep -qF "dozewatch[$pid]: $record; exit 3 failed" "$work/log" || fail "failure not logged"
    grep -q "resetting timer" "$work/log" && fail "a sleep command was taken for a suspend"
    kill $pid
    ;;
activity)
    # Keyboard interrupts for three seconds keep the device awake; eth0
    # does not count.
    t0=$(now)
    "$bin" -n -u 2 -c 1 -s "$record" &
    pid=$!
    for i in $(seq 1 12); do irqs $((10 + i)) $((100 + i)); sleep 0.25; done
    for i in $(seq 1 12); do irqs 22 $((200 + i)); sleep 0.1; done &
    wait_runs 1 10 || fail "no sleep after the typing stopped"
    at_least "$(ran_after "$t0")" 4000 || fail "slept after $(ran_after "$t0") ms while typing"
    kill $pid
    # With -i 5 the network card is what counts.
    rm "$work/slept"
    "$bin" -n -i 5 -u 2 -c 1 --sleep-command="$record" &
    pid=$!
    t0=$(now)
    for i in $(seq 1 16); do irqs 22 $((300 + i)); sleep 0.25; done
    [ "$(runs)" = 0 ] || fail "-i 5 slept while interrupt 5 moved"
    kill $pid
    ;;
hup)
    echo "sleeptime 100" >/etc/dozewatch.conf
    "$bin" -n -d -c 1 --sleep-command="$record" 2>"$work/debug" &
    pid=$!
    wait_started || fail "no first scan"
    sleep 1
    [ "$(runs)" = 0 ] || fail "slept before the reload"
    echo "sleeptime 2" >/etc/dozewatch.conf
    kill -HUP $pid
    wait_runs 1 8 || fail "SIGHUP did not bring in sleeptime 2"
    # A removed file keeps the limit that was read last.
    rm /etc/dozewatch.conf
    kill -HUP $pid
    wait_runs 2 8 || fail "the limit was lost when the file went away"
    kill -0 $pid || fail "the daemon died"
    # sleeptime 0 switches the daemon off, on a reload as at the start.
    echo "sleeptime 0" >/etc/dozewatch.conf
    kill -HUP $pid
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
    kill -0 $pid 2>/dev/null && fail "sleeptime 0 on SIGHUP left the daemon running"
    wait $pid
    rc=$?
    [ $rc = 0 ] || fail "sleeptime 0 on SIGHUP: status $rc"
    ;;
hupflood)
    # Signals wake the nap early; that must not count as quiet time.
    "$bin" -n -d -u 4 -c 2 --sleep-command="$record" 2>"$work/debug" &
    pid=$!
    wait_started || fail "no first scan"
    # for three seconds; the limit is reached only four seconds after the
    # first scan
    t0=$(now)
    while [ $(($(now) - t0)) -lt 3000 ]; do kill -HUP $pid; sleep 0.05; done
    [ "$(runs)" = 0 ] || fail "slept under SIGHUPs"
    wait_runs 1 10 || fail "never slept"
    kill $pid
    ;;
gap)
    # A stopped process sees the same jump of the clock as a suspended
    # device.
    "$bin" -n -u 100 -c 1 --sleep-command="$record" &
    pid=$!
    sleep 1.5
    kill -STOP $pid
    sleep 4
    kill -CONT $pid
    wait_log "dozewatch\[$pid\]: [0-9]+ sec sleep; resetting timer" 5 || fail "no resetting timer"
    n=$(grep -oE '[0-9]+ sec sleep' "$work/log" | head -1 | cut -d' ' -f1)
    [ "$n" -ge 3 ] || fail "gap of $n s"
    kill $pid
    ;;
daemon)
    "$bin" -u 100 -c 1 --sleep-command="$record" || fail "start failed"
    for _ in $(seq 100); do [ -s /var/run/dozewatch.pid ] && break; sleep 0.05; done
    pid=$(cat /var/run/dozewatch.pid)
    [ "$(cat /proc/"$pid"/comm)" = dozewatch ] || fail "pid file names $pid"
    grep -qxE '[0-9]+' /var/run/dozewatch.pid || fail "pid file: $(cat /var/run/dozewatch.pid)"
    # Failures of the detached daemon reach the log.
    mount -t tmpfs tmpfs /proc
    wait_log "dozewatch\[$pid\]: /proc/interrupts: No such file or directory" 5 || fail "scan failure not logged"
    umount /proc
    # A pid file that cannot be written.
    rm /var/run/dozewatch.pid
    mount -o remount,ro /run
    "$bin" -u 100 -c 1 --sleep-command="$record"
    wait_log "unable to write /var/run/dozewatch.pid" 5 || fail "pid file failure not logged"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "ok ($scenario)"
