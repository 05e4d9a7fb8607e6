#!/usr/bin/python3
"""The generated sounds: format, length, clean ends, no clipping, loops that
join, and a second run of the generator giving the committed bytes.

Usage: sounds_test.py <source folder>
"""

import os
import struct
import subprocess
import sys
import tempfile
import wave

root = sys.argv[1]
folder = os.path.join(root, "resources", "sounds")

# name: (shortest, longest) in seconds, and whether it loops
EXPECTED = {
    "coin.wav": (0.2, 0.6, False),
    "fuel.wav": (0.3, 1.0, False),
    "tick.wav": (0.02, 0.1, False),
    "flare.wav": (3.8, 4.0, False),  # as long as the flare burns
    "ping.wav": (0.3, 0.8, False),
    "mine.wav": (0.8, 2.0, False),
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

sys.exit(1 if failures else 0)
