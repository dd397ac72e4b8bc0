#!/bin/bash
# Runs tonwell with its real OSS calls: alsa-oss (LD_PRELOAD) turns /dev/dsp
# into an ALSA device that a private ~/.asoundrc sends to a file; sox and
# spectrum.py measure what was written.  It runs in a private /dev that has
# no dsp, so that nothing reaches a real sound card should the preload not
# take.
#   tonwell_e2e.sh TONWELL SPECTRUM
set -u
source "$(dirname "$0")/../../../tests/private-ns.sh" || exit 1
source "$(dirname "$0")/../../../tests/checks.sh" || exit 1
# Everything below mounts over /dev, so it runs only in the mount namespace
# that unshare makes here.
private_ns_enter -m -- "$@"
shift
bin=$1 spectrum=$2
aoss=/usr/lib/x86_64-linux-gnu/libaoss.so
py=/usr/bin/python3
[ -f "$aoss" ] || fatal "no $aoss"
work_dir
at_exit 'kill $(jobs -p) 2>/dev/null'
private_ns_dev fd
cd "$work"

sink() {  # where the device's samples go: a file, or nothing at all
    mkdir -p "$work/home"
    case $1 in
    file) echo "pcm.dsp0 { type file; slave.pcm \"null\"; file \"$work/out.raw\"; format \"raw\" }" ;;
    null) echo "pcm.dsp0 { type null }" ;;
    esac >"$work/home/.asoundrc"
    rm -f "$work/out.raw"
}
# The file sink takes samples as fast as they come (nothing paces it like a
# sound card), so a tone that is not stopped fills the disk at hundreds of
# megabytes a second. Every run is bounded: at most bound_kb KiB per file
# (the longest run here writes 3 s of sound, 288000 bytes), and 60 s.
bound_kb=1024
tonwell() {
    (
        ulimit -f $bound_kb
        HOME="$work/home" LD_PRELOAD=$aoss exec timeout 60 "$bin" "$@"
    )
}
script() { printf "$@" >"$work/script"; }

# --- 440 Hz with harmonics 1, 2, 3 and 5; a second of it; the dump.
sink file
script '440:50:40:20::10\np 100\nd -\nq\n'
tonwell "$work/script" >out 2>err
expect "$(cat err)" bye "440 Hz: messages"
expect "$(wc -l <out)" 109 "dump of L = 109 lines"
check "dump format" bash -c "! grep -vqE '^[ -][0-9]{5}\$' out"
expect "$(head -2 out | tr '\n' ,)" " 00000, 03592," "dump starts"
read -r periods silent < <($py "$spectrum" periods out.raw out) && ok "output is whole periods" ||
    fail "output is not whole periods"
# p 100 is 48000 samples rounded down to whole blocks, then the closing
# block ends on the period boundary.
samples=$(( $(stat -c %s out.raw) / 2 ))
expect $((periods * 109 + silent)) "$samples" "periods $periods and silence $silent are all samples"
check "$periods periods for p 100" [ $((periods * 109)) -le 48000 -a $((periods * 109)) -gt 40000 ]
# sox finds the peaks: the fundamental at 48000 / 109 = 440.4 Hz and (i + 1)
# times it for each harmonic i given, nothing at the empty field.
sox -t raw -r 48000 -e signed -b 16 -c 1 out.raw -n stat -freq 2>&1 | $py "$spectrum" peaks >peaks
want="440.4 880.7 1321.1 1761.5 2642.2"
got=$(cut -d' ' -f1 peaks | tr '\n' ' ')
expect "$(wc -l <peaks)" 5 "five peaks ($got)"
i=1
for f in $want; do
    g=$(sed -n "${i}p" peaks | cut -d' ' -f1)
    check "peak $i at $g Hz, $f wanted" $py -c "import sys; sys.exit(abs($g - $f) > 5)"
    i=$((i + 1))
done
# Each harmonic's share of 30000: 13636, 6818, 5454, 2727, 1363.
$py "$spectrum" levels out.raw 48000 440.367 880.734 1321.101 1761.468 2201.835 2642.202 >levels
expect="13636 6818 5454 2727 0 1363"
i=1
for a in $expect; do
    g=$(sed -n "${i}p" levels | cut -d' ' -f2)
    check "level $i is $g, $a wanted" $py -c "import sys; sys.exit(abs($g - $a) > 140)"
    i=$((i + 1))
done

# --- Command messages.
sink null
script '3\n20000\n12000:0:50\n440:50x\n440:-5\nzap\n\tz\001y\nV\nC\np\npause x\nd /nonexistent/dir/w\nq\n'
tonwell "$work/script" >out 2>err
cat >want <<'W'
Frequency too low
Frequency too high
hamonic <2> too high for sample rate <48000>
illegal character <x> at <6>
percentage <-5> for harmonic <1> too small
Unknown command <zap>
Unknown command <z[01]y>
Unknown command <V>
Unknown command <C>
Pause not specified correctly
Pause not specified correctly
dumpwave(): Can not open file: No such file or directory
bye
W
expect "$(cat err)" "$(cat want)" "command messages"
expect "$(cat out)" "" "no output from failing commands"

# --- echo, version, help, the notice; q leaves the lines after it to run.
script '# a comment\necho   hello  world\nq\nv\nc\nhelp\n'
tonwell "$work/script" >out 2>err
{
    echo "hello  world"
    echo "Tonwell: CLI tone generator version 0.06"
    cat <<'H'
Commands:
  <base frequency>:<integer percentage volume of first harmonic>:<etc>
  d <filename>    : dump wave to file <filename>
  echo <string>   : echo a string to stdout
  help            : this help
  quit            : end the program
  silence         : turn off sound
  version         : display version information
  #comments       : add a comment (try #!/usr/local/bin/tonwell on first line)
Example: tone A (440Hz), with a 50% 1st harmonic as well as a 2nd, 3rd and 5th
  440:50:40:20::10
H
} >want
expect "$(cat out)" "$(cat want)" "echo, version and help"
expect "$(head -1 err)" bye "bye first"
expect "$(wc -l <err)" 2 "bye and the notice"

# --- Dump files: "dfile" names "file", "d name" names "name".  A failing
# line stops the tone but leaves the last good wave.
sink file
script '1000\ndfile\n3\nd  other\np 100\nq\n'
tonwell "$work/script" >out 2>err
expect "$(wc -l <file)" 48 "dfile writes file"
check "a failed line leaves the wave" cmp -s file other
check "the tone stops at a failing line ($(stat -c %s out.raw) bytes)" [ "$(stat -c %s out.raw)" -le 8192 ]

# --- Pause without a tone sleeps; nothing is played.
script 'p 50\nq\n'
t0=$(date +%s%3N)
tonwell "$work/script" >out 2>err
t1=$(date +%s%3N)
check "p 50 slept $((t1 - t0)) ms" [ $((t1 - t0)) -ge 480 ]
check "no sound during a pause without tone" test ! -s out.raw

# --- Silence ends the tone on its period boundary.
script '2000\np 20\ns\np 20\nd dump\nq\n'
tonwell "$work/script" >out 2>err
check "silence ends on a period" bash -c '"$0" "$1" periods out.raw dump >/dev/null' $py "$spectrum"

# --- A device that fails a write stops the tone once, then commands go on.
# The file sink fails once it reaches the file size limit.
script '440\np 300\nv\nq\n'
rm -f out.raw
(trap '' XFSZ; ulimit -f 64; tonwell "$work/script" >out 2>err)
expect "$(grep -c 'playout(): write failed' err)" 1 "one write failure"
check "commands go on after the failed write" grep -q 'version 0.06' out

# --- Standard input through a pipe: an unfinished over-long line is dropped
# with the rest of it; a playing tone never sets O_NONBLOCK on the pipe.
sink null
mkfifo in
# the subshell becomes tonwell itself, so that $! is its pid
(ulimit -f $bound_kb; HOME="$work/home" LD_PRELOAD=$aoss exec "$bin" in) >out 2>err &
pid=$!
exec 3>in
printf '%0300d' 0 >&3
for _ in $(seq 100); do grep -q 'Input line too long' err && break; sleep 0.05; done
printf 'Z:Z\n440\n' >&3
sleep 0.3
flags=$(awk '/^flags/ { print $2 }' /proc/$pid/fdinfo/0)
check "standard input stays blocking (flags $flags)" test $((8#$flags & 8#4000)) = 0
printf 'e %0298d\nq\n' 0 >&3
exec 3>&-
wait $pid
expect "$(cat err)" "$(printf 'Input line too long\nbye')" "over-long line dropped"
expect "$(cat out)" "$(printf '%0298d' 0)" "a 300-character line with its end is taken"

# --- End of input without a final line end still runs the last line.
script 'e last'
tonwell "$work/script" >out 2>err
expect "$(cat out)" last "last line without its end"

# --- The bound holds: a tone left playing into the file sink while its
# input stays open is stopped at bound_kb KiB.
sink file
mkfifo in2
tonwell in2 >out 2>err &
exec 4>in2
printf '440\n' >&4
wait $!
rc=$?
exec 4>&-
check "an endless tone is stopped (status $rc)" [ $rc != 0 ]
check "the file sink wrote $(stat -c %s out.raw) bytes, within the bound" \
    [ "$(stat -c %s out.raw)" -le $((bound_kb * 1024)) ]

finish
