#!/bin/bash
# 0.6, 6 and 60 seconds of a tone with ten harmonics: tonwell beside sox
# synthesising the same tone into a raw file, both whole processes from one
# C timer (bench/benchtime), interleaved; the length of the audio each
# wrote is checked. tonwell's OSS calls go through alsa-oss into a raw file
# (and into nothing, to show the file writing's share).
#   bench/tonwell.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
source "$here/lib.sh"
bench_init "$build"
bin=$build/tools/tonwell/tonwell
bench_need "tonwell bench" "$bin"
aoss=/usr/lib/x86_64-linux-gnu/libaoss.so
# Without the preload tonwell would open a real /dev/dsp.
[ -f "$aoss" ] || { echo "no $aoss (alsa-oss)" >&2; exit 1; }
work=$(mktemp -d /tmp/tonwell-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/null"
echo "pcm.dsp0 { type file; slave.pcm \"null\"; file \"$work/tonwell.raw\"; format \"raw\" }" >"$work/home/.asoundrc"
echo "pcm.dsp0 { type null }" >"$work/null/.asoundrc"

tone="440:50:40:30:25:20:15:12:10:8:5"
# The same partials for sox: (i + 1) times the base that tonwell's period
# of 48000 / 440 = 109 samples gives, each at its share of the sum.
f0=$(awk 'BEGIN { printf "%.4f", 48000 / int(48000 / 440) }')
set -- 100 $(echo "$tone" | cut -d: -f2- | tr : ' ')
sum=0
for p in "$@"; do sum=$((sum + p)); done
synth=() remix="" i=1
for p in "$@"; do
  synth+=(sine "$(awk -v f="$f0" -v k=$i 'BEGIN { printf "%.4f", f * k }')")
  remix="$remix${remix:+,}${i}v$(awk -v p=$p -v s=$sum 'BEGIN { printf "%.5f", p / s * 30000 / 32768 }')"
  i=$((i + 1))
done
channels=$#

bench_method "whole processes (bench/benchtime: fork, exec, wait; monotonic clock), sides" \
  "interleaved, $BENCH_RUNS runs each; input: the same tone, 1 + $((channels - 1)) harmonics"
bench_head "audio s"
for cs in 60 600 6000; do
  secs=$(awk -v c=$cs 'BEGIN { printf "%g", c / 100 }')
  printf '%s\nd %s\np %d\nq\n' "$tone" "$work/period" $cs >"$work/script"
  bench_time -e /dev/null -v HOME="$work/home" -v LD_PRELOAD=$aoss "$bin" "$work/script" :: \
    -e /dev/null -v HOME="$work/null" -v LD_PRELOAD=$aoss "$bin" "$work/script" :: \
    sox -r 48000 -c $channels -n -b 16 -e signed -c 1 -t raw "$work/sox.raw" synth "$secs" \
    "${synth[@]}" remix $remix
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
  sox_audio=$(awk -v b="$(stat -c %s "$work/sox.raw")" 'BEGIN { printf "%.2f", b / 2 / 48000 }')
  bench_row "tonwell (alsa-oss to a file: $audio s)" "$secs" "${BT[0]}"
  bench_row "tonwell (alsa-oss to nothing)" "$secs" "${BT[1]}"
  bench_row "peer: sox synth + remix to a file ($sox_audio s)" "$secs" "${BT[2]}"
  bench_ratio "${BT[0]}" "${BT[2]}"
  awk -v a="${BT[0]}" -v b="${BT[2]}" 'BEGIN { split(a, x, " "); split(b, y, " ")
    printf "  CPU medians (user + system): tonwell %.3f ms, sox %.3f ms\n", x[4] / 1e6, y[4] / 1e6 }'
done
