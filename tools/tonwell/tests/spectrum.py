"""Measures what tonwell wrote (16-bit little-endian mono samples).

  spectrum.py peaks            reads `sox ... -n stat -freq` output on stdin
                               and prints the spectral peaks, "Hz relative"
  spectrum.py levels RAW RATE F...
                               amplitude of each frequency F in RAW, found by
                               a single-bin DFT over whole periods of the
                               sound before the closing silence
  spectrum.py periods RAW DUMP checks that RAW is whole periods of the dumped
                               wave followed only by silence; prints
                               "<periods> <silent samples>"
"""
import math
import struct
import sys


def samples(path):
    data = open(path, "rb").read()
    return list(struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2]))


def peaks():
    power = {}
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 2:
            continue
        try:
            f, m = float(parts[0]), float(parts[1])
        except ValueError:
            continue
        power[f] = power.get(f, 0.0) + m
    freqs = sorted(power)
    top = max(power.values())
    for i in range(1, len(freqs) - 1):
        a, b, c = (power[freqs[i - 1]], power[freqs[i]], power[freqs[i + 1]])
        if b > a and b >= c and b > top * 0.002:
            # centre of the three bins around the peak
            step = freqs[i + 1] - freqs[i]
            centre = freqs[i] + step * (c - a) / (a + b + c)
            print("%.1f %.4f" % (centre, b / top))


def levels(path, rate, freqs):
    x = samples(path)
    while x and x[-1] == 0:  # the silence after the tone
        x.pop()
    for f in freqs:
        period = rate / f
        n = int(len(x) // period * period)  # whole periods of f
        re = sum(x[j] * math.cos(2 * math.pi * f * j / rate) for j in range(n))
        im = sum(x[j] * math.sin(2 * math.pi * f * j / rate) for j in range(n))
        print("%.1f %.1f" % (f, 2 * math.hypot(re, im) / n))


def periods(path, dump):
    x = samples(path)
    wave = [int(line) for line in open(dump)]
    L = len(wave)
    j = 0
    while j < len(x) and any(x[j:j + L]):
        if x[j:j + L] != wave:
            sys.exit("samples %d.. are not a whole period" % j)
        j += L
    if any(x[j:]):
        sys.exit("sound after the silence at %d" % j)
    print(j // L, len(x) - j)


mode = sys.argv[1]
if mode == "peaks":
    peaks()
elif mode == "levels":
    levels(sys.argv[2], int(sys.argv[3]), [float(f) for f in sys.argv[4:]])
elif mode == "periods":
    periods(sys.argv[2], sys.argv[3])
