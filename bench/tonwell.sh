#!/bin/bash
# Sixty seconds of a tone with ten harmonics: tonwell's CPU time beside the
# length of the audio it wrote and beside sox synthesising the same tone.
# tonwell's OSS calls go through alsa-oss into a raw file (and once into
# nothing, to show the file writing's share).
#   bench/tonwell.sh [build folder]
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
bin=$build/tools/tonwell/tonwell
aoss=/usr/lib/x86_64-linux-gnu/libaoss.so
# Without the preload tonwell would open a real /dev/dsp.
[ -f "$aoss" ] || { echo "no $aoss (alsa-oss)" >&2; exit 1; }
work=$(mktemp -d /tmp/tonwell-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

tone="440:50:40:30:25:20:15:12:10:8:5"
printf '%s\nd %s\np 6000\nq\n' "$tone" "$work/period" >"$work/script"
cpu() {  # user+system seconds of a command, its output discarded
    local TIMEFORMAT='%U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
}

echo "pcm.dsp0 { type file; slave.pcm \"null\"; file \"$work/tonwell.raw\"; format \"raw\" }" >"$work/home/.asoundrc"
t_file=$(cpu env HOME="$work/home" LD_PRELOAD=$aoss "$bin" "$work/script")
# Seconds of tone: the last block is padded with silence after the period
# boundary where the tone ends, so the trailing zero samples are not
# counted. The tone is whole periods (the dump holds one), so the count is
# rounded up to one: a period may itself end in zero samples.
period=$(wc -l <"$work/period")
audio=$(/usr/bin/python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
step = 2 * int(sys.argv[2])
n = len(data.rstrip(b"\0"))
n = (n + step - 1) // step * step
print("%.2f" % (n / 2 / 48000))' "$work/tonwell.raw" "$period")
echo "pcm.dsp0 { type null }" >"$work/home/.asoundrc"
t_null=$(cpu env HOME="$work/home" LD_PRELOAD=$aoss "$bin" "$work/script")

# The same partials for sox: (i + 1) times the base that tonwell's period
# of 48000 / 440 = 109 samples gives, each at its share of the sum.
f0=$(awk 'BEGIN { printf "%.4f", 48000 / int(48000 / 440) }')
set -- 100 $(echo "$tone" | cut -d: -f2- | tr : ' ')
sum=0
for p in "$@"; do sum=$((sum + p)); done
synth="" remix="" i=1
for p in "$@"; do
    synth="$synth sine $(awk -v f="$f0" -v k=$i 'BEGIN { printf "%.4f", f * k }')"
    remix="$remix${remix:+,}${i}v$(awk -v p=$p -v s=$sum 'BEGIN { printf "%.5f", p / s * 30000 / 32768 }')"
    i=$((i + 1))
done
t_sox=$(cpu sox -r 48000 -c $# -n -b 16 -e signed -c 1 -t raw "$work/sox.raw" synth 60 $synth remix $remix)
sox_audio=$(awk -v b="$(stat -c %s "$work/sox.raw")" 'BEGIN { printf "%.2f", b / 2 / 48000 }')

printf "%-34s %10s %10s\n" "60 s tone, 1 + $(($# - 1)) harmonics" "CPU s" "audio s"
printf '%-34s %10s %10s\n' "tonwell (alsa-oss to a file)" "$t_file" "$audio"
printf '%-34s %10s %10s\n' "tonwell (alsa-oss to nothing)" "$t_null" "$audio"
printf '%-34s %10s %10s\n' "sox synth + remix to a file" "$t_sox" "$sox_audio"
