#!/usr/bin/python3
"""The generated sounds: format, length, clean ends, no clipping, loops that
join, and a second run of the generator giving the committed bytes; then
how they sit together at the game's volumes (game/SoundTable.h): a flare
that does not hiss over everything, a milestone heard like a coin, a mine
far off beside the crash, a decoy ping unlike the warning, and room in the
mixer for every sound of a run at its peak at once.

Usage: sounds_test.py <source folder>
"""

import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import wave

root = sys.argv[1]
folder = os.path.join(root, "resources", "sounds")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sound_figures as fig  # noqa: E402

# name: (shortest, longest) in seconds, and whether it loops
EXPECTED = {
    "coin.wav": (0.2, 0.6, False),
    "fuel.wav": (0.3, 1.0, False),
    "tick.wav": (0.1, 0.6, False),  # the milestone's chime
    "flare.wav": (3.8, 4.0, False),  # as long as the flare burns
    "ping.wav": (0.3, 0.8, False),
    "ping-decoy.wav": (0.3, 0.8, False),
    "record.wav": (0.5, 1.5, False),
    "game-over.wav": (1.0, 2.5, False),
    "mine.wav": (0.5, 2.0, False),
    "crash.wav": (1.0, 2.5, False),
    "out-of-fuel.wav": (1.0, 3.0, False),
    "fuel-low.wav": (0.8, 2.0, True),
    "blip-menu.wav": (0.03, 0.15, False),
    "blip-pause.wav": (0.03, 0.15, False),
    "blip-resume.wav": (0.03, 0.15, False),
    "run-bed.wav": (2.0, 10.0, True),
    "menu-bed.wav": (2.0, 10.0, True),
}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


present = sorted(n for n in os.listdir(folder) if n.endswith(".wav"))
if present != sorted(EXPECTED):
    fail(f"files: {present}")

for name, (shortest, longest, loops) in sorted(EXPECTED.items()):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        continue
    with wave.open(path, "rb") as w:
        rate, channels, width, count = (w.getframerate(), w.getnchannels(), w.getsampwidth(),
                                        w.getnframes())
        data = w.readframes(count)
    if (rate, channels, width) != (44100, 1, 2):
        fail(f"{name}: {rate} Hz, {channels} channels, {width * 8} bits")
        continue
    samples = struct.unpack(f"<{count}h", data)
    seconds = count / rate
    if not shortest <= seconds <= longest:
        fail(f"{name}: {seconds:.2f} s, not {shortest}-{longest} s")
    top = max(abs(s) for s in samples)
    if top >= 32000:
        fail(f"{name}: peak {top} reaches full scale")
    if top < 1000:
        fail(f"{name}: peak {top}, next to silent")
    # Starts and ends at rest (within 1 % of full scale).
    if abs(samples[0]) > 328 or abs(samples[-1]) > 328:
        fail(f"{name}: starts at {samples[0]}, ends at {samples[-1]}")
    if loops:
        # The jump from the end back to the start is no larger than the
        # largest step inside the loop, so the seam does not click.
        largest = max(abs(b - a) for a, b in zip(samples, samples[1:]))
        if abs(samples[0] - samples[-1]) > largest:
            fail(f"{name}: the loop jumps {samples[0] - samples[-1]} at its seam")
    print(f"{name}: {seconds:.2f} s, peak {top / 32768:.2f}")

with tempfile.TemporaryDirectory() as again:
    subprocess.run([sys.executable, os.path.join(root, "tools", "make_sounds.py"), again],
                   check=True)
    for name in EXPECTED:
        with open(os.path.join(again, name), "rb") as a, open(os.path.join(folder, name),
                                                              "rb") as b:
            if a.read() != b.read():
                fail(f"{name}: a second run of the generator differs from the committed file")

# ---------------------------------------------------------------- together

volumes = fig.volumes(os.path.join(root, "game", "SoundTable.h"))
if sorted(volumes) != sorted(EXPECTED):
    fail(f"the sound table's files: {sorted(volumes)}")
headroom = int(re.search(r"kHeadroom = (\d+);",
                         open(os.path.join(root, "engine", "AudioMixer.h")).read()).group(1))
sound = {name: fig.read_wav(os.path.join(folder, name)) for name in EXPECTED}


def heard(name):
    """Level at the game's volume, dB of full scale."""
    return fig.level(sound[name], volumes.get(name, 128) / 128.0)


def peak(name):
    return max(abs(x) for x in sound[name]) * volumes.get(name, 128) / 128.0


spectra = {name: fig.spectrum(sound[name])
           for name in ("flare.wav", "mine.wav", "crash.wav", "ping.wav", "ping-decoy.wav")}

# The flare: before, 74 % of its energy lay above 8 kHz (centroid 12.4 kHz)
# and it was heard at -21.7 dB; now low-passed, and 4 to 6 dB lower.
FLARE_BEFORE = -21.7
high = fig.share_above(spectra["flare.wav"], 8000)
print(f"flare: {100 * high:.0f} % above 8 kHz, centroid {fig.centroid(spectra['flare.wav']):.0f} Hz, "
      f"heard at {heard('flare.wav'):.1f} dB (before {FLARE_BEFORE})")
if high > 0.2:
    fail(f"flare: {100 * high:.0f} % of its energy above 8 kHz")
if not FLARE_BEFORE - 6 <= heard("flare.wav") <= FLARE_BEFORE - 4:
    fail(f"flare heard at {heard('flare.wav'):.1f} dB, not 4 to 6 dB under {FLARE_BEFORE}")

# The milestone: before, 22 dB under the coin and 17 under the run's loop.
milestone, coin, bed = heard("tick.wav"), heard("coin.wav"), heard("run-bed.wav")
print(f"milestone {milestone:.1f} dB, coin {coin:.1f} dB, run loop {bed:.1f} dB")
if abs(milestone - coin) > 3:
    fail(f"the milestone ({milestone:.1f} dB) is not near the coin ({coin:.1f} dB)")
if milestone < bed + 3:
    fail(f"the milestone ({milestone:.1f} dB) does not stand over the run's loop ({bed:.1f} dB)")
chime = sound["tick.wav"]
early = fig.centroid(fig.spectrum(chime[:fig.RATE * 6 // 100], 1024), 1024)
late = fig.centroid(fig.spectrum(chime[fig.RATE * 15 // 100:fig.RATE * 25 // 100], 1024), 1024)
if late <= early:
    fail(f"the milestone does not rise ({early:.0f} Hz, then {late:.0f} Hz)")

# The record sting is heard at least as well as a coin; the game-over phrase
# is softer than the crash it follows.
if heard("record.wav") < coin - 3:
    fail(f"the record sting ({heard('record.wav'):.1f} dB) is under the coin ({coin:.1f} dB)")
if heard("game-over.wav") > heard("crash.wav") - 3:
    fail(f"the game-over phrase ({heard('game-over.wav'):.1f} dB) is not softer than the crash")

# The mine, far off: before, as loud as the crash (+1.2 dB) and 0.90 alike
# in spectrum. Now lower, darker and shorter.
mine, crash = heard("mine.wav"), heard("crash.wav")
alike = fig.correlation(spectra["mine.wav"], spectra["crash.wav"])
print(f"mine {mine:.1f} dB, {len(sound['mine.wav']) / fig.RATE:.2f} s, centroid "
      f"{fig.centroid(spectra['mine.wav']):.0f} Hz; crash {crash:.1f} dB, "
      f"{len(sound['crash.wav']) / fig.RATE:.2f} s, centroid "
      f"{fig.centroid(spectra['crash.wav']):.0f} Hz; spectra alike {alike:.2f}")
if mine > crash - 4:
    fail(f"the mine ({mine:.1f} dB) is not well under the crash ({crash:.1f} dB)")
if fig.centroid(spectra["mine.wav"]) >= fig.centroid(spectra["crash.wav"]):
    fail("the mine is not darker than the crash")
if len(sound["mine.wav"]) >= len(sound["crash.wav"]) * 0.7:
    fail("the mine is not clearly shorter than the crash")
if alike > 0.85:
    fail(f"the mine and the crash are {alike:.2f} alike in spectrum")

# The decoy's ping: lower and no louder than the warning.
if fig.centroid(spectra["ping-decoy.wav"]) >= 0.8 * fig.centroid(spectra["ping.wav"]):
    fail("the decoy ping is not lower than the warning's")
if heard("ping-decoy.wav") > heard("ping.wav"):
    fail("the decoy ping is louder than the warning")

# Headroom: every sound that may ring in a run (each ping voice, as they
# overlap), all at their peaks in one instant, still fits in the mixer,
# which mixes them `headroom` times under full scale before its limiter.
run_sounds = [n for n in EXPECTED if n not in ("menu-bed.wav", "blip-menu.wav", "game-over.wav")]
worst = sum(peak(n) for n in run_sounds) + 3 * peak("ping.wav") + 3 * peak("ping-decoy.wav")
print(f"worst sum of a run's sounds: {worst:.2f} of full scale, headroom {headroom}")
if worst >= headroom:
    fail(f"the worst sum of a run's sounds ({worst:.2f}) does not fit the mixer's headroom")
# How often the five the ear meets most (mine, flare, run loop, ping, coin)
# pass full scale at random offsets before the limiter (a figure; the
# headroom and the limiter keep the stream itself under it).
rng = random.Random(7)
over = 0
five = ("mine.wav", "flare.wav", "run-bed.wav", "ping.wav", "coin.wav")
# Every fourth sample is enough for a figure, and four times quicker.
scaled = {n: [x * volumes[n] / 128.0 for x in sound[n][::4]] for n in five}
span = fig.RATE // 2
for trial in range(300):
    mix = [0.0] * span
    for name in five:
        samples = scaled[name]
        offset = rng.randrange(-len(samples), span)
        for i in range(max(0, offset), min(span, offset + len(samples))):
            mix[i] += samples[i - offset]
    over += max(abs(x) for x in mix) >= 1.0
print(f"five sounds at random offsets: over full scale before the limiter in {over} of 300")

sys.exit(1 if failures else 0)
