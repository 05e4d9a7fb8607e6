#!/usr/bin/env bash
# Shared helpers for the end-to-end tests: a private X server, the real game
# binary, real key presses through XTEST, screenshots and pixel reads.
#
# Usage: source this file, then e.g.
#   e2e_start_xvfb
#   e2e_start_game "$bin"
#   win=$(e2e_find_window Fathomdrift)
#   e2e_pointer_over "$win"
#   e2e_key Escape
#   e2e_wait_exit 10; code=$?
# Everything started here is stopped by the EXIT trap that e2e_start_xvfb sets.
#
# Every step waits for the state it needs (a window, a file, a log line; on
# screen, a panel: see panels.sh) by polling with a generous deadline, so a
# loaded machine only makes a test slower, never wrong. Fixed sleeps only
# hold a key for a span of play or look at a span in which nothing may
# change; they never decide a result.

# The machines that run these have no sound card: the game mixes into SDL's
# silent driver unless a test picks another (the sound test writes to disk).
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# Seconds a wait gives the state it needs before the test fails.
E2E_DEADLINE=${E2E_DEADLINE:-60}

E2E_TMP=""
E2E_XVFB_PID=""
E2E_GAME_PID=""

e2e_log() { echo "e2e: $*" >&2; }

e2e_fail() {
    echo "e2e: FAIL: $*" >&2
    if [ -n "$E2E_TMP" ] && [ -s "$E2E_TMP/game.err" ]; then
        echo "e2e: game stderr:" >&2
        tail -n 20 "$E2E_TMP/game.err" >&2
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || echo "e2e: Xvfb on ${DISPLAY:-?} is gone" >&2
        xdotool getdisplaygeometry >/dev/null 2>&1 || echo "e2e: no connection to ${DISPLAY:-?} now" >&2
        [ -s "$E2E_TMP/xvfb.log" ] && tail -n 20 "$E2E_TMP/xvfb.log" >&2
    fi
    exit 1
}

e2e_cleanup() {
    local status=$?
    if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
        kill "$E2E_GAME_PID" 2>/dev/null
        wait "$E2E_GAME_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ] && kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    if [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_TMP"
    fi
    return $status
}

# Checks that the tools the tests drive are present.
e2e_require_tools() {
    local tool
    for tool in Xvfb xdotool xwininfo convert cc; do
        command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool (run tools/setup.sh)"
    done
}

E2E_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The screenshot tool, built into the test's folder on first use.
e2e_x_shot() {
    if [ ! -x "$E2E_TMP/x_shot" ]; then
        cc -O2 -o "$E2E_TMP/x_shot.$$" "$E2E_LIB_DIR/x_shot.c" -lX11 &&
            mv "$E2E_TMP/x_shot.$$" "$E2E_TMP/x_shot" || e2e_fail "cannot build the screenshot tool"
    fi
    "$E2E_TMP/x_shot" "$@"
}

# Starts Xvfb on a display the server picks itself (-displayfd), so parallel
# runs never collide; exports DISPLAY. Waits up to $1 seconds (default E2E_DEADLINE).
# The screen is 1280x1024 at 24 bits unless E2E_SCREEN names another
# (e.g. E2E_SCREEN=1024x600x24).
e2e_start_xvfb() {
    local timeout=${1:-$E2E_DEADLINE}
    e2e_require_tools
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    : >"$E2E_TMP/display"
    # -noreset: the server otherwise resets whenever its last client leaves
    # and drops connections made meanwhile (SDL probes the display with a
    # connection of its own just before opening it for good).
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024x24}" -nolisten tcp -br -noreset \
        3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local waited=0 number=""
    while [ "$waited" -lt $((timeout * 10)) ]; do
        number=$(tr -dc '0-9' <"$E2E_TMP/display")
        if [ -n "$number" ] && grep -q $'\n' "$E2E_TMP/display"; then
            break
        fi
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -n "$number" ] || e2e_fail "Xvfb gave no display number within ${timeout}s"
    export DISPLAY=":$number"
    # Make sure clients get through before anything is started on it.
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        [ "$waited" -lt $((timeout * 10)) ] || e2e_fail "no connection to Xvfb on $DISPLAY"
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb on $DISPLAY ended"
        sleep 0.1
        waited=$((waited + 1))
    done
    e2e_log "Xvfb on $DISPLAY"
}

# Starts the game binary in the current directory (the build directory, so
# that ../resources/ resolves), on the X server; output goes to files.
# Arguments after the binary are the game's.
e2e_start_game() {
    local bin=$1
    [ -x "$bin" ] || e2e_fail "not an executable: $bin"
    # Sanitizer builds: libX11's own leaks are not the game's.
    local suppressions
    suppressions="$(dirname "${BASH_SOURCE[0]}")/lsan-suppressions.txt"
    SDL_VIDEODRIVER=x11 LSAN_OPTIONS="suppressions=$(realpath "$suppressions")${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$bin" "${@:2}" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    E2E_GAME_PID=$!
}

e2e_game_running() { kill -0 "$E2E_GAME_PID" 2>/dev/null; }

# Prints the id of the window named exactly $1, waiting up to $2 seconds.
e2e_find_window() {
    local name=$1 timeout=${2:-$E2E_DEADLINE} waited=0 id=""
    while [ "$waited" -lt $((timeout * 10)) ]; do
        id=$(xdotool search --name "^${name}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        e2e_game_running || e2e_fail "the game ended before its window appeared"
        sleep 0.1
        waited=$((waited + 1))
    done
    e2e_fail "no window named '$name' within ${timeout}s"
}

# Prints "X Y WIDTH HEIGHT" of a window, in root coordinates.
e2e_window_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Waits until window $1 has the geometry $2 ("X Y W H"), failing with the
# last one seen after the deadline: SDL2 (beneath sdl12-compat) maps the
# window where it is asked first and the game's move lands a moment later.
e2e_expect_geometry() {
    local win=$1 want=$2 seen="" deadline=$((SECONDS + E2E_DEADLINE))
    while [ $SECONDS -lt $deadline ]; do
        seen=$(e2e_window_geometry "$win")
        [ "$seen" = "$want" ] && {
            e2e_log "ok: window geometry = $want"
            return 0
        }
        e2e_game_running || e2e_fail "the game ended before its window was at $want (last $seen)"
        sleep 0.1
    done
    e2e_fail "window geometry: expected '$want', last seen '$seen'"
}

# Without a window manager the keyboard goes where the pointer is.
# Not `mousemove --sync`: it waits for a motion, and when the pointer is
# there already (the last game's window had the same place) none comes and
# xdotool gives up only after 15 s.
e2e_pointer_over() {
    local win=$1 geometry x y w h
    geometry=$(e2e_window_geometry "$win")
    read -r x y w h <<<"$geometry"
    x=$((x + w / 2)) y=$((y + h / 2))
    xdotool mousemove "$x" "$y"
    e2e_wait_until "$E2E_DEADLINE" e2e_pointer_at "$x" "$y" ||
        e2e_fail "the pointer did not reach ($x, $y)"
}

e2e_pointer_at() {
    [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$1 y:$2" ]
}

# Real key presses (XTEST), e.g. e2e_key Escape; e2e_key_down Left.
e2e_key() { xdotool key --delay 60 "$@"; }
e2e_key_down() { xdotool keydown "$@"; }
e2e_key_up() { xdotool keyup "$@"; }

# Screenshot of the whole X screen into $1, as binary PPM whatever the
# name (ImageMagick knows it by its header).
e2e_screenshot() { e2e_x_shot shot "$1"; }

# Prints the colour of pixel ($2, $3) of picture $1 as RRGGBB (upper case).
e2e_pixel() { e2e_pixels "$1" "$2" "$3"; }

# Prints the colours of several pixels of picture $1, one line each:
# e2e_pixels shot.png X1 Y1 X2 Y2 ... (one reading of the picture for all).
e2e_pixels() { e2e_x_shot pixels "$@"; }

# Waits up to $1 seconds (default 10) for the game to end; returns its exit
# code, or 124 after killing it when it does not end in time.
e2e_wait_exit() {
    local timeout=${1:-10} waited=0 code
    while e2e_game_running; do
        if [ "$waited" -ge $((timeout * 10)) ]; then
            kill "$E2E_GAME_PID" 2>/dev/null
            wait "$E2E_GAME_PID" 2>/dev/null
            E2E_GAME_PID=""
            return 124
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    code=0
    wait "$E2E_GAME_PID" || code=$?
    E2E_GAME_PID=""
    return "$code"
}

# The game pauses a run by itself after a pass that came over a second after
# the last (a stall); on a starved machine that happens during ordinary
# play. Tests that are not about stalls turn it off through the game's
# test-only switch before starting it; stall tests leave it alone.
e2e_no_stall_pause() { export FATHOMDRIFT_STALL_MS=0; }

# The game's additions off (Classic), as every script but the additions'
# own expects; set to 0 before sourcing this to play with them.
export FATHOMDRIFT_CLASSIC=${FATHOMDRIFT_CLASSIC-1}

# e2e_wait_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it
# succeeds (returns 0) or SECONDS have passed (returns 1).
e2e_wait_until() {
    local until=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.2
    done
}

# Waits for a file to exist and hold something; fails the test after the
# deadline ($2 seconds, default E2E_DEADLINE).
e2e_wait_file() {
    e2e_wait_until "${2:-$E2E_DEADLINE}" test -s "$1" ||
        e2e_fail "no file $1 within ${2:-$E2E_DEADLINE}s"
}

# Waits for a line matching the extended regular expression $1 in file $2;
# fails the test after the deadline ($3 seconds, default E2E_DEADLINE).
e2e_wait_line() {
    e2e_wait_until "${3:-$E2E_DEADLINE}" grep -Eq -- "$1" "$2" 2>/dev/null ||
        e2e_fail "no line '$1' in $2 within ${3:-$E2E_DEADLINE}s"
}

# Holds a key for a span of play ($2 seconds), e.g. e2e_hold Right 5.
e2e_hold() {
    e2e_key_down "$1"
    sleep "$2"
    e2e_key_up "$1"
}

# e2e_expect_equal WHAT EXPECTED ACTUAL
e2e_expect_equal() {
    [ "$2" = "$3" ] || e2e_fail "$1: expected '$2', got '$3'"
    e2e_log "ok: $1 = $3"
}

# A long list of cases shared among several runs (each in an X server of its
# own, so ctest runs them side by side): "NAME:I/N" names the cases whose
# number (from 1) is I modulo N. e2e_split_share ARG sets $e2e_share_name
# and $e2e_share ("1/1", all cases, when ARG has none).
e2e_split_share() {
    e2e_share_name=${1%%:*} e2e_share=1/1
    case $1 in *:*) e2e_share=${1#*:} ;; esac
    e2e_share_index=${e2e_share%/*} e2e_share_count=${e2e_share#*/}
    [[ "$e2e_share_index" =~ ^[1-9][0-9]*$ && "$e2e_share_count" =~ ^[1-9][0-9]*$ ]] &&
        [ "$e2e_share_index" -le "$e2e_share_count" ] || e2e_fail "not a share: $1"
}

# True when case number $1 is in the share.
e2e_in_share() { [ $((($1 - 1) % e2e_share_count + 1)) = "$e2e_share_index" ]; }
