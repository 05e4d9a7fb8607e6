#!/usr/bin/env bash
# The game in a poor environment, each case one line on standard error and
# the right exit code:
#   - no X display (DISPLAY unset or wrong) and no video driver named: exit 1
#     at once, nothing drawn into the terminal (SDL's text-mode drivers are
#     not used unless named);
#   - a font that cannot be opened: exit 3, one line naming it;
#   - no sound device: the game plays, one line in all (ALSA's own messages
#     silenced);
#   - --mute: the sound device is never opened (SDL's disk driver writes no
#     stream), while without it the stream appears;
#   - --help and --version into a full disk: exit 74, one line.
# Usage: environment_test.sh path/to/fathomdrift
set -uo pipefail
bin=$(realpath "${1:?usage: environment_test.sh path/to/fathomdrift}")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
export LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

e2e_start_xvfb
layout="$E2E_TMP/layout"
make_layout "$layout"
cd "$layout/build" || exit 1

# The lines a sanitizer build adds at exit are not the game's.
own_lines() {
    tr -d '\r' <"$1" | grep -Ev -e '^-+$|^Suppressions used:|^ *count +bytes +template' \
        -e '^ +[0-9]+ +[0-9]+ [^ ]+$|^$'
}

# --- No display: in a terminal, as a player would start it.
for display in unset :987; do
    code=0
    if [ "$display" = unset ]; then
        env -u DISPLAY -u SDL_VIDEODRIVER TERM=xterm SDL_AUDIODRIVER=dummy \
            timeout 60 script -qefc "$bin" /dev/null </dev/null >"$E2E_TMP/terminal" 2>&1 || code=$?
    else
        env -u SDL_VIDEODRIVER DISPLAY="$display" TERM=xterm SDL_AUDIODRIVER=dummy \
            timeout 60 script -qefc "$bin" /dev/null </dev/null >"$E2E_TMP/terminal" 2>&1 || code=$?
    fi
    # A text-mode driver would draw until killed (124).
    e2e_expect_equal "DISPLAY $display: exit code" 1 "$code"
    own_lines "$E2E_TMP/terminal" >"$E2E_TMP/lines"
    e2e_expect_equal "DISPLAY $display: lines in the terminal" 1 "$(wc -l <"$E2E_TMP/lines")"
    grep -q '^Unable to init SDL: ' "$E2E_TMP/lines" ||
        e2e_fail "DISPLAY $display: not SDL's start-up line: $(cat "$E2E_TMP/lines")"
done

# --- No font.
rm "$layout/resources/NotoSans-Regular.ttf"
code=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
e2e_expect_equal "no font: exit code" 3 "$code"
own_lines "$E2E_TMP/err" >"$E2E_TMP/lines"
e2e_expect_equal "no font: stderr" "Unable to load font: ../resources/NotoSans-Regular.ttf" \
    "$(cat "$E2E_TMP/lines")"
ln -s "$repo/resources/NotoSans-Regular.ttf" "$layout/resources/"

# --- No sound device: ALSA asked for a card that does not exist, and SDL
# left to probe on its own (on a machine with a device that says nothing).
for how in "alsa" "probe"; do
    code=0
    if [ "$how" = alsa ]; then
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=hw:97 timeout 5 "$bin" \
            >/dev/null 2>"$E2E_TMP/err" || code=$?
    else
        env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy timeout 5 "$bin" >/dev/null 2>"$E2E_TMP/err" ||
            code=$?
    fi
    e2e_expect_equal "no sound device ($how): still playing when stopped" 124 "$code"
    own_lines "$E2E_TMP/err" >"$E2E_TMP/lines"
    lines=$(wc -l <"$E2E_TMP/lines")
    if [ "$how" = alsa ]; then
        e2e_expect_equal "no sound device ($how): stderr lines" 1 "$lines"
    else
        [ "$lines" -le 1 ] || e2e_fail "no sound device ($how): $lines lines: $(cat "$E2E_TMP/lines")"
    fi
    [ "$lines" = 0 ] || grep -q '^Sound off: ' "$E2E_TMP/lines" ||
        e2e_fail "no sound device ($how): $(cat "$E2E_TMP/lines")"
done

# --- --mute opens no device: the disk driver's stream shows whether it did.
for mute in no yes; do
    stream="$E2E_TMP/stream-$mute"
    args=()
    [ "$mute" = yes ] && args=(--mute)
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$stream" SDL_DISKAUDIODELAY=10 \
        "$bin" "${args[@]}" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift 60) || exit 1
    # The menu on screen: the game is past its sound set-up.
    deadline=$((SECONDS + 60))
    until main_panel "$(screenshot menu)"; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "--mute $mute: no menu within 60 s"
        sleep 0.2
    done
    if [ "$mute" = no ]; then
        deadline=$((SECONDS + 60))
        until [ -s "$stream" ]; do
            [ "$SECONDS" -lt "$deadline" ] || e2e_fail "control: no stream from the disk driver within 60 s"
            sleep 0.1
        done
    fi
    e2e_pointer_over "$win"
    e2e_key Escape
    e2e_wait_exit 30
    e2e_expect_equal "--mute $mute: exit code" 0 "$?"
    if [ "$mute" = yes ]; then
        [ ! -e "$stream" ] || e2e_fail "--mute: the sound device was opened"
        e2e_log "ok: --mute opened no sound device"
    fi
done

# --- The help and the version into a full disk.
for option in --help --version; do
    code=0
    "$bin" "$option" >/dev/full 2>"$E2E_TMP/err" || code=$?
    e2e_expect_equal "$option >/dev/full: exit code" 74 "$code"
    own_lines "$E2E_TMP/err" >"$E2E_TMP/lines"
    e2e_expect_equal "$option >/dev/full: stderr lines" 1 "$(wc -l <"$E2E_TMP/lines")"
done
echo "e2e: environment test passed"
