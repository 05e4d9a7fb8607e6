#!/usr/bin/env bash
# Sound through the real mixer: the game runs in Xvfb with SDL's disk audio
# driver, which writes the mixed stream (44.1 kHz, 16-bit, stereo) to a
# file. A session: the menu for a while, a run started with P, paused and
# resumed, then a dive into the sea floor and the game-over screen. The same
# session again with --mute. Checked on the stream:
#   - the menu holds only the calm loop: quiet (peak under 0.15 of full
#     scale) but not empty, and the crash's peak at least three times louder;
#   - while paused the stream is exactly silent (the run's loops are paused);
#   - around the crash it is clearly not silent, and once its boom has
#     rung out the game-over screen is silent;
#   - with --mute no sound device is opened: no stream at all;
#   - the game answers the pause key as quickly with sound as without.
# Positions in the stream of the moments keys are pressed are taken from the
# file's size (the disk driver writes each buffer as soon as it is mixed).
# Usage: sound_test.sh path/to/fathomdrift
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"

bin=$(realpath "$1")
e2e_start_xvfb

# A private copy of the game's folder, so no settings or record of the
# developer's changes what is heard, and nothing here changes theirs.
resources=$(cd "$(dirname "$bin")/../resources" && pwd)
mkdir -p "$E2E_TMP/game/build"
cp -r "$resources" "$E2E_TMP/game/resources"
rm -f "$E2E_TMP/game/resources/settings.ini" "$E2E_TMP/game/resources/highscore.log"

bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The game's own stderr: without SDL's disk driver announcing itself, ALSA
# probing for a card, and a sanitizer build's leak-suppression summary.
own_stderr() {
    grep -Ev -e '^WARNING: You are using the SDL disk writer|^ Writing to file \[|^ALSA lib ' \
        -e '^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$1"
}

# Mean of one colour channel over the middle of the window (where the panels are).
mean_blue() {
    convert "$1" -crop 400x150+350+300 +repage -resize 1x1\! -format '%[fx:int(255*b)]' info:
}

# Presses P during play, noting the stream's size ($1 the stream, $2 the
# marks) just before, and prints the milliseconds until the paused panel
# darkens the middle of the window.
pause_response() {
    local before now start shot="$E2E_TMP/pause.png"
    e2e_screenshot "$shot"
    before=$(mean_blue "$shot")
    start=$(date +%s%N)
    echo "pause $(bytes "$1")" >>"$2"
    # Key down, then key up 60 ms later: the key reached the game in between.
    e2e_key p
    echo "pause_sent $(bytes "$1")" >>"$2"
    while true; do
        e2e_screenshot "$shot"
        now=$(mean_blue "$shot")
        [ $((before - now)) -ge 25 ] && break
        [ $((($(date +%s%N) - start) / 1000000)) -lt 5000 ] || e2e_fail "no paused panel within 5 s"
    done
    echo $((($(date +%s%N) - start) / 1000000))
}

crashed() {
    # The red game-over panel turns the middle of the window reddish.
    convert "$1" -crop 400x150+350+300 +repage -resize 1x1\! -format '%[fx:r>b?1:0]' info: |
        grep -q 1
}

# Runs one session; writes NAME.raw and NAME.marks (stream sizes in bytes at
# each step, and the pause response in ms).
session() {
    local name=$1 raw="$E2E_TMP/$1.raw" marks="$E2E_TMP/$1.marks" win started shot response
    shift
    # Sanitizer builds: libX11's own leaks are not the game's (as in lib.sh).
    (cd "$E2E_TMP/game/build" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$raw" SDL_DISKAUDIODELAY=10 \
        LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$bin" "$@" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift)
    e2e_pointer_over "$win"
    sleep 2.5
    echo "menu_end $(bytes "$raw")" >"$marks"
    e2e_key p
    echo "run_start $(bytes "$raw")" >>"$marks"
    # Paused soon after the start, before any mine or the torpedo can arrive.
    sleep 0.8
    response=$(pause_response "$raw" "$marks")
    sleep 1
    echo "resume $(bytes "$raw")" >>"$marks"
    e2e_key p
    e2e_key_down Down
    started=$SECONDS
    shot="$E2E_TMP/dive.png"
    while [ $((SECONDS - started)) -lt 40 ]; do
        sleep 0.3
        e2e_screenshot "$shot"
        crashed "$shot" && break
        e2e_game_running || e2e_fail "$name: the game ended during the dive"
    done
    e2e_key_up Down
    crashed "$shot" || e2e_fail "$name: no game-over panel after 40 s of diving"
    echo "crash $(bytes "$raw")" >>"$marks"
    sleep 2
    echo "end $(bytes "$raw")" >>"$marks"
    echo "pause_ms $response" >>"$marks"
    e2e_key Escape
    e2e_wait_exit 20 || e2e_fail "$name: the game did not end on Escape"
    own_stderr "$E2E_TMP/game.err" >"$E2E_TMP/own.err"
    [ -s "$E2E_TMP/own.err" ] && e2e_fail "$name: stderr: $(cat "$E2E_TMP/own.err")"
    e2e_log "$name: $(tr '\n' ' ' <"$marks")"
}

# Faults: the game keeps running (until the timeout ends it) and says what
# failed in one line. $1 what, $2 the audio driver, $3 a pattern for the line.
fault() {
    local what=$1 driver=$2 pattern=$3 code=0
    (cd "$E2E_TMP/game/build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$driver \
        SDL_DISKAUDIOFILE=/dev/null timeout 3 "$bin" >/dev/null 2>"$E2E_TMP/fault.err") || code=$?
    own_stderr "$E2E_TMP/fault.err" >"$E2E_TMP/fault.own"
    [ "$code" -eq 124 ] || e2e_fail "$what: the game ended with $code: $(cat "$E2E_TMP/fault.err")"
    [ "$(wc -l <"$E2E_TMP/fault.own")" -eq 1 ] && grep -q -e "$pattern" "$E2E_TMP/fault.own" ||
        e2e_fail "$what: stderr is not one line naming it: $(cat "$E2E_TMP/fault.own")"
    e2e_log "ok: $what: $(cat "$E2E_TMP/fault.own")"
}
sounds="$E2E_TMP/game/resources/sounds"
fault "no audio device" nosuchdriver "^Sound off: "
mv "$sounds/ping.wav" "$E2E_TMP/ping.wav"
fault "a missing sound" disk "ping.wav"
head -c 100 "$E2E_TMP/ping.wav" >"$sounds/ping.wav"
fault "a broken sound" disk "ping.wav"
mv "$E2E_TMP/ping.wav" "$sounds/ping.wav"

session sound
session muted --mute

python3 - "$E2E_TMP" <<'EOF' || e2e_fail "the mixed streams"
import array, sys

folder = sys.argv[1]
RATE = 44100
BLIP = 3969  # frames of the pause blip


def load(name):
    samples = array.array("h")
    with open(f"{folder}/{name}.raw", "rb") as f:
        samples.frombytes(f.read())
    marks = {}
    for line in open(f"{folder}/{name}.marks"):
        key, value = line.split()
        marks[key] = int(value) // 4 if key != "pause_ms" else int(value)
    return samples, marks


def peak(s, a, b):
    a, b = max(0, a), min(len(s) // 2, b)
    return max((abs(x) for x in s[2 * a:2 * b]), default=0) / 32768.0


fails = []
s, m = load("sound")
frames = len(s) // 2
menu = peak(s, RATE // 2, m["menu_end"])
run = peak(s, m["run_start"] + RATE // 10, m["pause"])
paused = peak(s, m["pause"] + RATE // 2, m["resume"])
# The panel may be seen seconds after the crash (screenshots are slow under
# load), so the whole dive counts; only the boom comes near 0.75.
crash = peak(s, m["resume"], m["crash"] + RATE)
after = peak(s, m["end"] - RATE // 5, m["end"])
print(f"sound: {frames / RATE:.1f} s mixed; peaks (of full scale): menu {menu:.3f}, "
      f"run {run:.3f}, paused {paused:.3f}, crash {crash:.3f}, game over {after:.3f}")
if not 0 < menu < 0.15:
    fails.append(f"menu peak {menu:.3f}: only the quiet calm loop expected")
if run <= 0:
    fails.append("nothing heard during the run")
if paused != 0:
    fails.append(f"paused is not silent (peak {paused:.3f})")
if crash < 0.5 or crash < 3 * menu:
    fails.append(f"crash peak {crash:.3f} is not clearly louder than the menu")
if after != 0:
    fails.append(f"the game-over screen is not silent (peak {after:.3f})")

# From the pause key to the pause blip's first frame: the blip is followed
# by exact silence, so it starts its own length before that silence.
start = m["pause"]
zeros = 0
onset = None
for i in range(start, frames):
    zeros = zeros + 1 if s[2 * i] == 0 and s[2 * i + 1] == 0 else 0
    if zeros == 256:
        onset = i - 255 - BLIP
        break
if onset is None:
    fails.append("no silence after the pause key")
else:
    latency = (onset - start) * 1000 / RATE
    sent = (m["pause_sent"] - start) * 1000 / RATE
    print(f"pause key to its blip in the stream: {latency:.0f} ms "
          f"(xdotool itself took {sent:.0f} ms, 60 of them between key down and up)")
    # The figure holds xdotool's start and X's delivery on a loaded machine
    # besides a pass and a buffer; far more would mean something stalled.
    if latency > 500:
        fails.append(f"the pause blip came {latency:.0f} ms after the key")

# --mute opens no sound device at all: the disk driver writes no stream.
import os
if os.path.exists(f"{folder}/muted.raw"):
    fails.append("muted: the sound device was opened")
mm = {k: int(v) for k, v in (line.split() for line in open(f"{folder}/muted.marks"))}
if m["pause_ms"] > mm["pause_ms"] + 500:
    fails.append(f"pause answered in {m['pause_ms']} ms with sound, {mm['pause_ms']} ms without")
print(f"pause key to panel: {m['pause_ms']} ms with sound, {mm['pause_ms']} ms muted")
for f in fails:
    print("FAIL:", f)
sys.exit(1 if fails else 0)
EOF
e2e_log "ok: sound"
