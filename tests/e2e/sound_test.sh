#!/usr/bin/env bash
# Sound through the real mixer: the game runs in Xvfb with SDL's disk audio
# driver, which writes the mixed stream (44.1 kHz, 16-bit, stereo) to a
# file. A session: the menu for a while, muted with S and heard again, a
# run started with P, paused and resumed, a flare released with F, then a
# dive into the sea floor and the game-over screen until the menu's loop
# comes back. The same session again with --mute. Each step waits for what
# it needs (the game-over panel, silence, sound or length in the stream),
# and the
# stream is checked for what was heard and in which order, never for how
# quickly:
#   - the menu holds only the calm loop: quiet (peak under 0.15 of full
#     scale) but not empty;
#   - after S the stream falls to exact silence, after S again it is heard;
#   - after P (pause) the pause blip, then exact silence until the resume;
#     after the resume, sound again;
#   - the crash clearly louder than the menu, then the game-over phrase and
#     the menu's calm loop again: the game-over screen does not fall silent;
#   - nowhere a click: no single-sample step of 0.01 of full scale or more
#     that is three times larger than every other within 2 ms around it;
#   - nowhere over the limiter's ceiling;
#   - with --mute every sample of the stream is zero.
# Positions in the stream of the moments keys are pressed are taken from the
# file's size (the disk driver writes each buffer as soon as it is mixed);
# the key reaches the game some time later, so the checks look for the order
# of what follows those positions. Figures for each moment (the largest
# isolated step after it, the flare's lift of the mix) are printed.
# Usage: sound_test.sh path/to/fathomdrift
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
repo=$(cd "$here/../.." && pwd)
. "$here/panels.sh"

bin=$(realpath "$1")
e2e_start_xvfb

# A private copy of the game's folder, so no settings or record of the
# developer's changes what is heard, and nothing here changes theirs.
resources=$(cd "$(dirname "$bin")/../resources" && pwd)
mkdir -p "$E2E_TMP/game/build"
cp -r "$resources" "$E2E_TMP/game/resources"
rm -f "$E2E_TMP/game/resources/settings.ini" "$E2E_TMP/game/resources/highscore.log"

bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# The game's own stderr: without SDL's (or SDL2's) disk driver announcing itself, ALSA
# probing for a card, and a sanitizer build's leak-suppression summary.
own_stderr() {
    grep -Ev -e '^WARNING: You are using the SDL disk writer|^ Writing to file \[|^ALSA lib ' \
        -e '^CRITICAL: (You are using the SDL disk i/o audio driver!| Writing to file \[)' \
        -e '^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$1"
}

# Mean of one colour channel over the middle of the window (where the panels are).
mean_blue() {
    convert "$1" -crop 400x150+350+300 +repage -resize 1x1\! -format '%[fx:int(255*b)]' info:
}

crashed() {
    # The red game-over panel turns the middle of the window reddish.
    convert "$1" -crop 400x150+350+300 +repage -resize 1x1\! -format '%[fx:r>b?1:0]' info: |
        grep -q 1
}

# Waits until the stream $2, from byte $3 on, holds what $1 says: "silent S"
# (S seconds of exact silence), "sound" (a sample not zero) or "length S"
# (S seconds written). $4 what that means.
wait_stream() {
    python3 - "$1" "$2" "$3" <<'PY' || e2e_fail "the stream never showed $4"
import array, sys, time

what, raw, start = sys.argv[1].split(), sys.argv[2], int(sys.argv[3]) // 4 * 4
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    # SDL2's disk driver may make its file after the window is up.
    try:
        with open(raw, "rb") as f:
            f.seek(start)
            data = f.read()
    except FileNotFoundError:
        data = b""
    s = array.array("h")
    s.frombytes(data[:len(data) // 4 * 4])
    frames = len(s) // 2
    if what[0] == "length" and frames >= float(what[1]) * 44100:
        sys.exit(0)
    if what[0] == "sound" and any(s):
        sys.exit(0)
    if what[0] == "silent":
        need, run = int(float(what[1]) * 44100), 0
        for i in range(frames):
            run = run + 1 if s[2 * i] == 0 and s[2 * i + 1] == 0 else 0
            if run >= need:
                sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
PY
}

# Runs one session; writes NAME.raw and NAME.marks (the stream's size in
# bytes at each key).
session() {
    local name=$1 raw="$E2E_TMP/$1.raw" marks="$E2E_TMP/$1.marks" win started shot muted=0
    shift
    [ "${1:-}" = --mute ] && muted=1
    # Sanitizer builds: libX11's own leaks are not the game's (as in lib.sh).
    (cd "$E2E_TMP/game/build" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$raw" SDL_DISKAUDIODELAY=10 \
        LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$bin" "$@" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift)
    e2e_pointer_over "$win"
    : >"$marks"
    mark() { echo "$1 $(bytes "$raw")" >>"$marks"; }
    wait_stream "length 2" "$raw" 0 "two seconds of the menu"
    mark menu_end
    # S would undo --mute, so the muted session leaves it alone.
    if [ $muted = 0 ]; then
        e2e_key s
        wait_stream "silent 0.3" "$raw" "$(bytes "$raw")" "silence after S"
    fi
    mark unmute
    if [ $muted = 0 ]; then
        e2e_key s
        wait_stream sound "$raw" "$(bytes "$raw")" "sound after S again"
    fi
    wait_stream "length 1" "$raw" "$(bytes "$raw")" "a second of the menu"
    # The game takes keys in the order they come, so the run is paused soon
    # after it starts, before the torpedo can arrive, whatever the load.
    mark run_start
    e2e_key p
    sleep 0.5
    mark pause
    e2e_key p
    if [ $muted = 0 ]; then
        wait_stream "silent 0.5" "$raw" "$(bytes "$raw")" "silence while paused"
    else
        wait_stream "length 1" "$raw" "$(bytes "$raw")" "a second paused"
    fi
    # Resumed, and the flare out at once to draw the torpedo off.
    mark resume
    e2e_key p
    mark flare
    e2e_key f
    wait_stream "length 1.5" "$raw" "$(bytes "$raw")" "the flare burning"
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
    mark crash
    # The crash, the phrase and the menu's loop again.
    wait_stream "length 6" "$raw" "$(bytes "$raw")" "six seconds of the game-over screen"
    mark end
    e2e_key Escape
    e2e_wait_exit 20 || e2e_fail "$name: the game did not end on Escape"
    own_stderr "$E2E_TMP/game.err" >"$E2E_TMP/own.err"
    [ -s "$E2E_TMP/own.err" ] && e2e_fail "$name: stderr: $(cat "$E2E_TMP/own.err")"
    e2e_log "$name: $(tr '\n' ' ' <"$marks")"
}

# Faults: the game keeps running (until the timeout ends it) and says what
# failed in one line. The stream goes to a file (SDL2's disk driver refuses
# /dev/null). $1 what, $2 the audio driver, $3 a pattern for the line.
fault() {
    local what=$1 driver=$2 pattern=$3 code=0
    (cd "$E2E_TMP/game/build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$driver \
        SDL_DISKAUDIOFILE="$E2E_TMP/fault.raw" timeout 3 "$bin" >/dev/null 2>"$E2E_TMP/fault.err") || code=$?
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
# --mute opens no sound device at all: the game plays, and the disk driver
# never writes a stream.
muted_session() {
    local raw="$E2E_TMP/muted.raw" win
    (cd "$E2E_TMP/game/build" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$raw" SDL_DISKAUDIODELAY=10 \
        LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$bin" --mute >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift)
    e2e_pointer_over "$win"
    local shot="$E2E_TMP/muted.png" deadline=$((SECONDS + 120))
    until { e2e_screenshot "$shot" && main_panel "$shot"; }; do
        [ $SECONDS -lt $deadline ] || e2e_fail "muted: no menu panel"
        e2e_game_running || e2e_fail "muted: the game ended"
        sleep 0.2
    done
    e2e_key p
    until { e2e_screenshot "$shot" && ! main_panel "$shot"; }; do
        [ $SECONDS -lt $deadline ] || e2e_fail "muted: the run did not start"
        sleep 0.2
    done
    e2e_key Escape
    e2e_wait_exit 60 || e2e_fail "muted: the game did not end on Escape"
    [ -e "$raw" ] && e2e_fail "muted: the sound device was opened"
    e2e_log "ok: muted: no sound device opened"
}
muted_session

python3 - "$E2E_TMP" "$here/.." <<'PY' || e2e_fail "the mixed streams"
import array, math, sys

folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import sound_figures as fig  # noqa: E402

RATE = 44100
CEILING = 30800  # the limiter's


def load(name):
    samples = array.array("h")
    with open(f"{folder}/{name}.raw", "rb") as f:
        samples.frombytes(f.read())
    marks = {}
    for line in open(f"{folder}/{name}.marks"):
        key, value = line.split()
        marks[key] = int(value) // 4
    return samples, marks


def peak(s, a, b):
    a, b = max(0, a), min(len(s) // 2, b)
    return max((abs(x) for x in s[2 * a:2 * b]), default=0) / 32768.0


def silent_from(s, a, b, need):
    """First frame of `need` frames of exact silence in [a, b), or None."""
    run = 0
    for i in range(max(0, a), min(len(s) // 2, b)):
        run = run + 1 if s[2 * i] == 0 and s[2 * i + 1] == 0 else 0
        if run == need:
            return i - need + 1
    return None


fails = []
s, m = load("sound")
frames = len(s) // 2
left = [x / 32768.0 for x in s[0::2]]
right = [x / 32768.0 for x in s[1::2]]
print(f"sound: {frames / RATE:.1f} s mixed")

menu = peak(s, RATE // 2, m["menu_end"])
print(f"menu peak {menu:.3f}")
if not 0 < menu < 0.15:
    fails.append(f"menu peak {menu:.3f}: only the quiet calm loop expected")

# Muted with S: silence came before S again, and sound after it.
if silent_from(s, m["menu_end"], m["unmute"], RATE // 4) is None:
    fails.append("no silence between S and S again")
if peak(s, m["unmute"], m["run_start"]) == 0:
    fails.append("nothing heard after S again")

# Paused: the blip, then exact silence until the resume, then sound again.
quiet = silent_from(s, m["pause"], m["resume"], RATE // 4)
if quiet is None:
    fails.append("no silence while paused")
elif peak(s, m["pause"], quiet) == 0:
    fails.append("no pause blip before the silence")
if peak(s, m["resume"], m["flare"]) == 0:
    fails.append("nothing heard after the resume")

# The crash, then the phrase and the menu's loop: the game-over screen does
# not fall silent, and at its end only the calm loop plays.
crash = peak(s, m["resume"], m["crash"] + RATE)
tail = peak(s, m["end"] - RATE, m["end"])
print(f"crash peak {crash:.3f}, the last second of the game-over screen {tail:.3f}")
if crash < 0.5 or crash < 3 * menu:
    fails.append(f"crash peak {crash:.3f} is not clearly louder than the menu")
if not 0 < tail < 0.15:
    fails.append(f"the game-over screen ends at peak {tail:.3f}, not on the calm loop")
if silent_from(s, m["crash"], m["end"], RATE // 2) is not None:
    fails.append("the game-over screen falls silent")

# Clicks: near each moment (figures), and anywhere (the check).
for key in ("menu_end", "unmute", "run_start", "pause", "resume", "flare", "crash"):
    a, b = m[key] - RATE // 20, m[key] + RATE * 3 // 2
    near = fig.clicks(left, 0.001, a, b) + fig.clicks(right, 0.001, a, b)
    print(f"largest isolated step after {key}: {max((c[1] for c in near), default=0):.4f}")
found = fig.clicks(left, 0.01) + fig.clicks(right, 0.01)
for at, step in found[:5]:
    fails.append(f"a click of {step:.3f} at {at / RATE:.3f} s")
top = max(abs(x) for x in s)
print(f"stream peak {top} (the limiter's ceiling {CEILING})")
if top > CEILING:
    fails.append(f"the stream reaches {top}, over the limiter's ceiling")


def rms_db(a, b):
    part = s[2 * max(0, a):2 * min(frames, b)]
    return fig.db(math.sqrt(sum(x * x for x in part) / max(1, len(part))) / 32768.0)


# Figures: how much the flare lifts the mix, and the stereo balance of the run.
lift = rms_db(m["flare"], m["flare"] + RATE) - rms_db(m["run_start"] + RATE // 10, m["pause"])
print(f"the flare lifts the mix by {lift:.1f} dB")
a, b = m["resume"], m["crash"]
el = sum(x * x for x in left[a:b]) or 1e-12
er = sum(x * x for x in right[a:b]) or 1e-12
print(f"left over right during the dive: {10 * math.log10(el / er):.1f} dB")

for f in fails:
    print("FAIL:", f)
sys.exit(1 if fails else 0)
PY
e2e_log "ok: sound"
