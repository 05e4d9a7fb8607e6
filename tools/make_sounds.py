#!/usr/bin/python3
"""Makes the game's sounds into resources/sounds/ with the standard library.

Run from anywhere: /usr/bin/python3 tools/make_sounds.py [output folder]
The output is deterministic (fixed seeds); rerunning it rewrites identical
files. Every file is 44.1 kHz, 16-bit, mono. Effects fade in and out so
they start and end at zero; the two loops are made of whole cycles only, so
their end runs straight into their start.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")
TAU = 2.0 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def fade(samples, fade_in=0.005, fade_out=0.02):
    """Raised-cosine edges, so nothing clicks at either end."""
    n = len(samples)
    a = max(1, frames(fade_in))
    b = max(1, frames(fade_out))
    for i in range(min(a, n)):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(b, n)):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    samples[0] = 0.0
    samples[-1] = 0.0
    return samples


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def add(target, source, at=0):
    for i, s in enumerate(source):
        j = at + i
        if j < len(target):
            target[j] += s


def tone(seconds, freq_at, amp_at, phase=0.0):
    """A sine whose frequency and amplitude follow functions of time."""
    out = []
    for i in range(frames(seconds)):
        t = i / RATE
        out.append(amp_at(t) * math.sin(phase))
        phase += TAU * freq_at(t) / RATE
    return out


def lowpass(samples, cutoff):
    k = 1.0 - math.exp(-TAU * cutoff / RATE)
    y = 0.0
    out = []
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(seconds))]


def biquad_lowpass(samples, cutoff, q=0.7071):
    """A second-order low-pass, steeper than lowpass() above its cutoff."""
    w0 = TAU * cutoff / RATE
    alpha = math.sin(w0) / (2.0 * q)
    cos = math.cos(w0)
    a0 = 1.0 + alpha
    b0 = b2 = (1.0 - cos) / 2.0 / a0
    b1 = (1.0 - cos) / a0
    a1 = -2.0 * cos / a0
    a2 = (1.0 - alpha) / a0
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def bell(seconds, notes, decay, partials=((1.0, 1.0), (2.76, 0.25), (5.4, 0.08))):
    """Struck-bell notes: (start, frequency, level) each, with inharmonic partials."""
    out = silence(seconds)
    for start, base, level in notes:
        for ratio, amp in partials:
            add(out, tone(seconds - start, lambda t, f=base * ratio: f,
                          lambda t, a=amp * level: a * math.exp(-t * decay)), frames(start))
    return out


# ---------------------------------------------------------------- effects


def coin():
    # Two bell partials a fifth apart with a slightly inharmonic shimmer.
    out = silence(0.45)
    for start, base in ((0.0, 1567.98), (0.06, 2093.0)):
        for ratio, amp in ((1.0, 1.0), (2.76, 0.25), (5.4, 0.08)):
            add(out, tone(0.45 - start, lambda t, f=base * ratio: f,
                          lambda t, a=amp: a * math.exp(-t * 9.0)), frames(start))
    return fade(normalise(out, 0.55), fade_out=0.05)


def fuel():
    # A rising sweep with a gurgle, like a tank filling up.
    seconds = 0.7
    sweep = tone(seconds, lambda t: 260.0 + 700.0 * (t / seconds) ** 1.5,
                 lambda t: (0.6 + 0.4 * math.sin(TAU * 18.0 * t)) * min(1.0, 4.0 * (seconds - t)))
    top = tone(seconds, lambda t: 2.0 * (260.0 + 700.0 * (t / seconds) ** 1.5),
               lambda t: 0.2 * min(1.0, 4.0 * (seconds - t)))
    add(sweep, top)
    return fade(normalise(sweep, 0.5), fade_out=0.08)


def tick():
    # A short rising chime under the coin's pitch, so a point earned by
    # distance is heard as a point, not mistaken for a coin.
    notes = ((0.0, 1046.5, 0.8), (0.07, 1318.5, 0.9), (0.14, 1568.0, 1.0))
    return fade(normalise(bell(0.4, notes, 11.0), 0.5), fade_in=0.003, fade_out=0.06)


def record():
    # A bright rising arpeggio that rings on: the run has passed the record.
    notes = ((0.0, 1046.5, 0.7), (0.08, 1318.5, 0.8), (0.16, 1568.0, 0.9), (0.24, 2093.0, 1.0),
             (0.24, 1046.5, 0.5))
    return fade(normalise(bell(1.0, notes, 4.5), 0.5), fade_in=0.003, fade_out=0.12)


def game_over():
    # A soft falling phrase in the menu's key, ending on its root an octave
    # up, so the menu's loop can follow it.
    out = silence(1.9)
    for start, freq, length in ((0.0, 659.26, 0.45), (0.28, 554.37, 0.45), (0.56, 440.0, 0.6),
                                (0.9, 220.0, 1.0)):
        note = tone(length, lambda t, f=freq: f,
                    lambda t, l=length: min(1.0, t / 0.03) * math.exp(-t * 3.0 / l))
        add(note, tone(length, lambda t, f=2.0 * freq: f,
                       lambda t, l=length: 0.2 * min(1.0, t / 0.03) * math.exp(-t * 5.0 / l)))
        add(out, fade(note, fade_in=0.01, fade_out=0.05), frames(start))
    return fade(normalise(out, 0.45), fade_in=0.005, fade_out=0.1)


def flare(rng):
    # Hiss burning 3 s and dying away with the last 0.9 s of the flame;
    # low-passed near 7 kHz so it sizzles without drowning everything.
    seconds = 3.9
    raw = noise(rng, seconds)
    hiss = [a - b for a, b in zip(raw, lowpass(raw, 1500.0))]
    hiss = biquad_lowpass(biquad_lowpass(hiss, 6500.0), 6500.0)
    crackle = lowpass(noise(rng, seconds), 300.0)
    out = []
    for i, s in enumerate(hiss):
        t = i / RATE
        level = 1.0 - 0.25 * t / 3.0 if t < 3.0 else 0.75 * (1.0 - (t - 3.0) / 0.9) ** 2
        out.append(level * (s * (0.8 + 2.0 * abs(crackle[i]))))
    return fade(normalise(out, 0.4), fade_in=0.03, fade_out=0.05)


def decoy_ping():
    # The torpedo chasing a flare: a lower, hollow ping with a slow wobble
    # and no echo, so the warning no longer sounds like it is closing in.
    out = tone(0.5, lambda t: 700.0 + 12.0 * math.sin(TAU * 7.0 * t),
               lambda t: math.exp(-t * 8.0))
    add(out, tone(0.5, lambda t: 1400.0, lambda t: 0.15 * math.exp(-t * 12.0)))
    return fade(normalise(out, 0.4), fade_in=0.006, fade_out=0.05)


def ping():
    # A sonar ping: a clean tone ringing out, and a faint echo.
    out = silence(0.6)
    add(out, tone(0.6, lambda t: 1320.0, lambda t: math.exp(-t * 7.0)))
    add(out, tone(0.45, lambda t: 1320.0, lambda t: 0.3 * math.exp(-t * 9.0)), frames(0.15))
    return fade(normalise(out, 0.45), fade_in=0.004, fade_out=0.05)


def boom(rng, seconds, depth, rumble):
    body = lowpass(lowpass(noise(rng, seconds), rumble), rumble)
    thump = tone(seconds, lambda t: depth + 60.0 * math.exp(-t * 12.0), lambda t: 1.0)
    top = max(abs(s) for s in body) or 1.0
    return [
        (0.7 * body[i] / top + 0.6 * thump[i]) * math.exp(-(i / RATE) * 3.5)
        for i in range(len(body))
    ]


def mine(rng):
    # Far off and muffled beside the crash: no clang, a softer onset, the
    # highs taken by the water, and over sooner.
    out = boom(rng, 0.9, 48.0, 140.0)
    out = [s * math.exp(-(i / RATE) * 2.0) for i, s in enumerate(out)]
    out = biquad_lowpass(biquad_lowpass(out, 260.0), 260.0)
    return fade(normalise(out, 0.6), fade_in=0.02, fade_out=0.15)


def crash(rng):
    # A deeper, longer boom with a struck-metal clang over it.
    out = boom(rng, 1.8, 34.0, 180.0)
    for freq, amp, decay in ((523.0, 0.35, 4.0), (1307.5, 0.25, 5.0), (2217.0, 0.18, 7.0),
                             (3391.0, 0.1, 9.0)):
        add(out, tone(1.8, lambda t, f=freq: f, lambda t, a=amp, d=decay: a * math.exp(-t * d)))
    return fade(normalise(out, 0.75), fade_in=0.003, fade_out=0.12)


def out_of_fuel(rng):
    # The engine coughs, slows and sinks in pitch until it stops.
    seconds = 2.2
    out = []
    phase = 0.0
    rough = lowpass(noise(rng, seconds), 40.0)
    for i in range(frames(seconds)):
        t = i / RATE
        freq = 30.0 + 60.0 * (1.0 - t / seconds) ** 2
        phase += TAU * freq / RATE
        saw = 2.0 * ((phase / TAU) % 1.0) - 1.0
        cough = 1.0 if math.sin(TAU * (6.0 - 2.0 * t) * t) > -0.6 else 0.25
        out.append(saw * cough * (1.0 - t / seconds) * (1.0 + 4.0 * rough[i]))
    out = lowpass(lowpass(out, 700.0), 900.0)
    return fade(normalise(out, 0.6), fade_in=0.01, fade_out=0.2)


def fuel_low():
    # Two soft beeps then a pause; the game loops it while the tank is low.
    out = silence(1.4)
    for start in (0.0, 0.18):
        beep = fade(tone(0.11, lambda t: 988.0, lambda t: 1.0), fade_in=0.01, fade_out=0.03)
        add(out, beep, frames(start))
    return fade(normalise(out, 0.3), fade_in=0.002, fade_out=0.002)


def blip(f_from, f_to, seconds=0.07):
    out = tone(seconds, lambda t: f_from + (f_to - f_from) * t / seconds, lambda t: 1.0)
    return fade(normalise(out, 0.2), fade_in=0.005, fade_out=0.03)


# ---------------------------------------------------------------- loops


def whole_cycles(freq, seconds):
    """Nearest frequency that fits a whole number of cycles in the loop."""
    return max(1, round(freq * seconds)) / seconds


def run_bed(rng):
    # Engine hum: a low fundamental with harmonics and a slow throb; every
    # component has whole cycles in the loop, and the bubbles lie inside it.
    seconds = 4.0
    n = frames(seconds)
    out = [0.0] * n
    for harmonic, amp in ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.12), (6, 0.05)):
        f = whole_cycles(55.0 * harmonic, seconds)
        throb = whole_cycles(1.0, seconds)
        for i in range(n):
            t = i / RATE
            out[i] += amp * (0.8 + 0.2 * math.sin(TAU * throb * t)) * math.sin(TAU * f * t)
    for _ in range(14):
        length = rng.uniform(0.03, 0.08)
        start = rng.uniform(0.05, seconds - length - 0.05)
        base = rng.uniform(500.0, 1100.0)
        bubble = tone(length, lambda t, b=base, l=length: b * (1.0 + 0.8 * t / l),
                      lambda t, l=length: 0.5 * math.sin(math.pi * t / l))
        add(out, bubble, frames(start))
    return normalise(out, 0.35)


def menu_bed():
    # A calm chord breathing slowly, in whole cycles of an 8 s loop.
    seconds = 8.0
    n = frames(seconds)
    out = [0.0] * n
    for freq, amp, breathe in ((110.0, 1.0, 1), (164.81, 0.6, 2), (220.0, 0.5, 3),
                               (277.18, 0.35, 1), (329.63, 0.25, 2)):
        f = whole_cycles(freq, seconds)
        for i in range(n):
            t = i / RATE
            level = 0.65 + 0.35 * math.sin(TAU * breathe * t / seconds)
            out[i] += amp * level * math.sin(TAU * f * t)
    return normalise(out, 0.3)


def write(folder, name, samples):
    data = bytearray()
    for s in samples:
        data += struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
    with wave.open(os.path.join(folder, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(folder, exist_ok=True)
    sounds = {
        "coin.wav": coin(),
        "fuel.wav": fuel(),
        "tick.wav": tick(),
        "flare.wav": flare(random.Random(11)),
        "ping.wav": ping(),
        "ping-decoy.wav": decoy_ping(),
        "record.wav": record(),
        "game-over.wav": game_over(),
        "mine.wav": mine(random.Random(23)),
        "crash.wav": crash(random.Random(37)),
        "out-of-fuel.wav": out_of_fuel(random.Random(41)),
        "fuel-low.wav": fuel_low(),
        "blip-menu.wav": blip(660.0, 660.0),
        "blip-pause.wav": blip(880.0, 440.0, 0.09),
        "blip-resume.wav": blip(440.0, 880.0, 0.09),
        "run-bed.wav": run_bed(random.Random(53)),
        "menu-bed.wav": menu_bed(),
    }
    for name, samples in sounds.items():
        write(folder, name, samples)


if __name__ == "__main__":
    main()
