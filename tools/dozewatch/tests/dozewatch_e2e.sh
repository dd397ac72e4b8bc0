#!/bin/bash
# Runs dozewatch for real inside a private mount and pid namespace: a fixture
# stands over /proc/interrupts, /tmp, /run and /dev are private, /etc is an
# overlay whose writes vanish with the namespace, and a small listener on
# /dev/log catches what it logs.  The sleep command only notes
# when it ran.
#   dozewatch_e2e.sh DOZEWATCH LOGSINK SCENARIO
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
# Everything below mounts over system paths, so it runs only as pid 1 of
# the namespaces unshare makes here.
private_ns_enter -m -p -f --mount-proc -- "$@"
shift
bin=$1 sink=$2 scenario=$3

private_ns_dev
private_ns_tmp "$bin" "$sink"
# /etc stays readable (alternatives, the shell's files) but writes stay here.
private_ns_overlay /etc
work_dir
at_exit 'kill $(jobs -p) 2>/dev/null'
at_exit '[ $checks_failed = 0 ] || { echo "-- log ($scenario):"; cat "$work/log"; }'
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
wait_until 5 test -S /dev/log || fatal "no log listener"

record="date +%s%3N >> $work/slept"
now() { date +%s%3N; }
runs() { [ -f "$work/slept" ] && wc -l <"$work/slept" || echo 0; }
# waits up to $2 seconds for at least $1 runs of the sleep command
wait_runs() { wait_until "$2" "[ \$(runs) -ge $1 ]"; }
# waits up to $2 seconds for a log line matching the pattern $1
wait_log() { wait_until "$2" grep -Eq "$1" "$work/log"; }
# waits for the first scan of a daemon started with -d 2>"$work/debug",
# so that its SIGHUP handler is in place
wait_started() { wait_until 10 grep -q "Event happened" "$work/debug"; }
# milliseconds between $1 and the first (or $2-th) run
ran_after() { echo $(( $(sed -n "${2:-1}p" "$work/slept") - $1 )); }
at_least() { [ "$1" -ge "$2" ]; }

case $scenario in
options)
    run_case() {  # status, stream, text, args...
        local want=$1 stream=$2 text=$3
        shift 3
        "$bin" "$@" >"$work/out" 2>"$work/err"
        expect "$?" "$want" "$*: status"
        check "$* writes '$text' to $stream" grep -qxF -- "$text" "$work/$stream"
    }
    usage='Usage: dozewatch [-s command] [-u n] [-U n] [-i n [-i n ..]] [-a] [-n] [-d] [-c n]'
    run_case 1 err 'dozewatch: bad irq number 300' -n -i 300
    run_case 1 err 'dozewatch: bad sleep time 0' -n -c 0
    run_case 1 err "$usage" -n -s /bin/true stray
    run_case 0 out "$usage" -h
    ;;
config)
    echo "sleeptime 0" >/etc/dozewatch.conf
    timeout 5 "$bin" -n -u 1 -c 1 --sleep-command="$record"
    expect "$?" 0 "sleeptime 0 ends the daemon with status 0"
    echo "sleeptime abc" >/etc/dozewatch.conf
    timeout 5 "$bin" -n -c 1 --sleep-command="$record" 2>"$work/err"
    expect "$?" 1 "a non-numeric sleeptime is an error"
    expect "$(cat "$work/err")" "dozewatch: bad sleeptime in /etc/dozewatch.conf" "its message"
    expect "$(runs)" 0 "the sleep command did not run"
    # The file overrides -u.
    echo "sleeptime 2" >/etc/dozewatch.conf
    t0=$(now)
    "$bin" -n -u 100 -c 1 --sleep-command="$record" &
    check "sleeptime 2 makes the daemon sleep" wait_runs 1 10
    check "slept after $(ran_after "$t0") ms, not before 1500" at_least "$(ran_after "$t0")" 1500
    kill $!
    # Another first key leaves -u in force.
    rm "$work/slept"
    echo "idletime 100" >/etc/dozewatch.conf
    t0=$(now)
    "$bin" -n -u 2 -c 1 --sleep-command="$record" &
    check "another key leaves -u 2 in force" wait_runs 1 10
    kill $!
    ;;
quiet)
    # -u 3 -c 1: the first scan sees the keyboard's 10, three quiet scans
    # follow; the command's failure is logged and the loop goes on.
    t0=$(now)
    "$bin" -n -u 3 -c 1 --sleep-command="$record; exit 3" &
    pid=$!
    check "the sleep command runs twice" wait_runs 2 15
    check "first sleep after $(ran_after "$t0") ms, not before 2500" at_least "$(ran_after "$t0")" 2500
    check "second sleep after $(ran_after "$t0" 2) ms, not before 5500" at_least "$(ran_after "$t0" 2)" 5500
    check "forcing sleep logged" grep -q "dozewatch\[$pid\]: forcing sleep" "$work/log"
    check "the command's failure logged" grep -qF "dozewatch[$pid]: $record; exit 3 failed" "$work/log"
    check "a sleep command is not taken for a suspend" bash -c '! grep -q "resetting timer" "$0"' "$work/log"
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
    check "sleep after the typing stopped" wait_runs 1 10
    check "no sleep while typing (slept after $(ran_after "$t0") ms)" at_least "$(ran_after "$t0")" 4000
    kill $pid
    # With -i 5 the network card is what counts.
    rm "$work/slept"
    "$bin" -n -i 5 -u 2 -c 1 --sleep-command="$record" &
    pid=$!
    t0=$(now)
    for i in $(seq 1 16); do irqs 22 $((300 + i)); sleep 0.25; done
    expect "$(runs)" 0 "-i 5 does not sleep while interrupt 5 moves"
    kill $pid
    ;;
hup)
    echo "sleeptime 100" >/etc/dozewatch.conf
    "$bin" -n -d -c 1 --sleep-command="$record" 2>"$work/debug" &
    pid=$!
    wait_started || fatal "no first scan"
    sleep 1
    expect "$(runs)" 0 "no sleep before the reload"
    echo "sleeptime 2" >/etc/dozewatch.conf
    kill -HUP $pid
    check "SIGHUP brings in sleeptime 2" wait_runs 1 8
    # A removed file keeps the limit that was read last.
    rm /etc/dozewatch.conf
    kill -HUP $pid
    check "the limit stays when the file goes away" wait_runs 2 8
    check "the daemon runs on" kill -0 $pid
    # sleeptime 0 ends the daemon only at start; a reload keeps the limit.
    echo "sleeptime 0" >/etc/dozewatch.conf
    kill -HUP $pid
    check "sleeptime 0 on SIGHUP keeps the limit" wait_runs 3 8
    check "sleeptime 0 on SIGHUP: the daemon runs on" kill -0 $pid
    kill $pid
    ;;
hupflood)
    # Signals wake the nap early; that must not count as quiet time.
    "$bin" -n -d -u 4 -c 2 --sleep-command="$record" 2>"$work/debug" &
    pid=$!
    wait_started || fatal "no first scan"
    # for three seconds; the limit is reached only four seconds after the
    # first scan
    t0=$(now)
    while [ $(($(now) - t0)) -lt 3000 ]; do kill -HUP $pid; sleep 0.05; done
    expect "$(runs)" 0 "no sleep under SIGHUPs"
    check "sleeps once the signals stop" wait_runs 1 10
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
    check "resetting timer logged" wait_log "dozewatch\[$pid\]: [0-9]+ sec sleep; resetting timer" 5
    n=$(grep -oE '[0-9]+ sec sleep' "$work/log" | head -1 | cut -d' ' -f1)
    check "a gap of $n s, at least 3" at_least "${n:-0}" 3
    kill $pid
    ;;
daemon)
    "$bin" -u 100 -c 1 --sleep-command="$record" || fatal "start failed"
    wait_until 5 test -s /var/run/dozewatch.pid || fatal "no pid file"
    pid=$(cat /var/run/dozewatch.pid)
    expect "$(cat /proc/"$pid"/comm)" dozewatch "the pid file names the daemon"
    check "pid file: one number and a newline" grep -qxE '[0-9]+' /var/run/dozewatch.pid
    # Failures of the detached daemon reach the log.
    mount -t tmpfs tmpfs /proc
    check "scan failure logged" wait_log "dozewatch\[$pid\]: /proc/interrupts: No such file or directory" 5
    umount /proc
    # A pid file that cannot be written.
    rm /var/run/dozewatch.pid
    mount -o remount,ro /run
    "$bin" -u 100 -c 1 --sleep-command="$record"
    check "pid file failure logged" wait_log "unable to write /var/run/dozewatch.pid" 5
    ;;
*)
    fatal "unknown scenario $scenario"
    ;;
esac
finish
