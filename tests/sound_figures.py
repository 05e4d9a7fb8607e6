"""Figures of sounds and mixed streams, shared by the sound tests: levels,
spectra, clicks and the worst sum of sounds played together. Standard
library only (the test machines have no numpy)."""

import cmath
import math
import re
import struct
import wave

RATE = 44100


def read_wav(path):
    """Mono 16-bit samples of a WAV file as floats of full scale."""
    with wave.open(path, "rb") as w:
        count = w.getnframes()
        data = w.readframes(count)
    return [s / 32768.0 for s in struct.unpack(f"<{count}h", data)]


def volumes(table_path):
    """{file: volume of 128} from the game's sound table."""
    text = open(table_path).read()
    return {m.group(1): int(m.group(2))
            for m in re.finditer(r'"([a-z-]+\.wav)",\s*-?\d+,\s*\d+,\s*(\d+)\s*}', text)}


def db(x):
    return 20.0 * math.log10(x) if x > 0 else -200.0


def level(samples, gain=1.0):
    """Loudest 400 ms (100 ms steps) as RMS in dB of full scale: the
    momentary level a listener hears; a shorter sound counts with the
    silence around it, as it would in the ear."""
    window = int(0.4 * RATE)
    hop = int(0.1 * RATE)
    prefix = [0.0]
    for s in samples:
        prefix.append(prefix[-1] + s * s)
    best = 0.0
    for start in range(0, max(1, len(samples)), hop):
        end = min(len(samples), start + window)
        best = max(best, (prefix[end] - prefix[start]) / window)
    return db(math.sqrt(best) * gain)


def rms(samples, gain=1.0):
    return db(math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) * gain)


def _fft(values):
    n = len(values)
    out = list(values)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            out[i], out[j] = out[j], out[i]
    size = 2
    while size <= n:
        step = cmath.exp(-2j * math.pi / size)
        for start in range(0, n, size):
            w = 1.0
            for k in range(size // 2):
                a = out[start + k]
                b = out[start + k + size // 2] * w
                out[start + k] = a + b
                out[start + k + size // 2] = a - b
                w *= step
        size *= 2
    return out


def spectrum(samples, size=2048):
    """Mean power per frequency bin over Hann-windowed frames (half overlap)."""
    window = [0.5 - 0.5 * math.cos(2.0 * math.pi * i / size) for i in range(size)]
    power = [0.0] * (size // 2)
    frames = 0
    padded = list(samples) + [0.0] * size
    for start in range(0, max(1, len(samples) - size // 2), size // 2):
        bins = _fft([padded[start + i] * window[i] for i in range(size)])
        for k in range(size // 2):
            power[k] += abs(bins[k]) ** 2
        frames += 1
    return [p / frames for p in power]


def share_above(power, freq, size=2048):
    """Share of the energy above freq."""
    cut = int(freq * size / RATE)
    total = sum(power) or 1.0
    return sum(power[cut:]) / total


def centroid(power, size=2048):
    total = sum(power) or 1.0
    return sum(k * RATE / size * p for k, p in enumerate(power)) / total


def correlation(a, b):
    """Pearson correlation of two spectra."""
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = math.sqrt(sum((x - ma) ** 2 for x in a))
    vb = math.sqrt(sum((y - mb) ** 2 for y in b))
    return cov / (va * vb) if va and vb else 0.0


def clicks(channel, floor, start=0, end=None, around=0.002, ratio=3.0):
    """Single-sample steps at least `floor` high and `ratio` times larger
    than every other step within `around` seconds: (position, step) each."""
    end = len(channel) if end is None else min(end, len(channel))
    start = max(1, start)
    reach = int(around * RATE)
    steps = [abs(channel[i] - channel[i - 1]) for i in range(start, end)]
    found = []
    for i, step in enumerate(steps):
        if step < floor:
            continue
        lo, hi = max(0, i - reach), min(len(steps), i + reach + 1)
        others = max((steps[k] for k in range(lo, hi) if k != i), default=0.0)
        if step >= ratio * others:
            found.append((start + i, step))
    return found


def largest_step(channel, start, end):
    start, end = max(1, start), min(end, len(channel))
    return max((abs(channel[i] - channel[i - 1]) for i in range(start, end)), default=0.0)
