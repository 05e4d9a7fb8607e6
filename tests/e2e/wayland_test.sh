#!/usr/bin/env bash
# The game on Wayland with no X server: weston's headless back end at
# 3840x2160, WAYLAND_DISPLAY set and DISPLAY unset. The game must take SDL's
# wayland driver by itself, name its window with the application id, draw
# (buffers committed again and again), fit the screen SDL reports (2x: its
# buffers 2200x1500; fullscreen: the whole screen, the game's own bars
# included) and end in order on SIGTERM (128 + 15), with nothing on stderr.
# Headless weston takes no input, so what the game does is read from
# libwayland's own trace of its requests (WAYLAND_DEBUG=client).
#
# SDL 1.2 has a wayland driver only as sdl12-compat over SDL2: the game's
# own SDL where it is that, else Debian's sdl12-compat beside the classic
# library (libsdl1.2-compat). Without weston or sdl12-compat: skipped, with
# a line saying so; where SDL2 itself cannot start its wayland driver on
# this weston (SDL2 2.26, Debian 12's, ends with a segmentation fault in
# its own start-up), too. A sanitizer build runs without the leak check:
# SDL2 unloads its EGL and Wayland libraries as it quits, so LeakSanitizer
# can name no library to suppress their leaks by (the X11 tests check the
# game's own). Usage: wayland_test.sh path/to/fathomdrift
set -uo pipefail
bin=${1:?usage: wayland_test.sh path/to/fathomdrift}
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/lib.sh"
. "$here/panels.sh"

command -v weston >/dev/null 2>&1 || {
    echo "SKIP: no weston here (Debian's weston package)"
    exit 0
}
library=""
linked=$(ldd "$bin" | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
case "$(readlink -f "$linked")" in
*/libSDL-1.2.so.1.2.[5-9][0-9]*) ;;
*)
    for dir in /usr/lib/*/sdl12-compat; do
        [ -e "$dir/libSDL-1.2.so.0" ] && library=$dir
    done
    [ -n "$library" ] || {
        echo "SKIP: the game's SDL is the classic 1.2.15, which has no wayland driver, and no sdl12-compat is beside it (Debian's libsdl1.2-compat)"
        exit 0
    }
    ;;
esac

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-wayland.XXXXXX")
weston_pid=""
cleanup() {
    local status=$?
    [ -n "$E2E_GAME_PID" ] && kill "$E2E_GAME_PID" 2>/dev/null && wait "$E2E_GAME_PID" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_TMP"
    return $status
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=fathomdrift-test
weston --backend=headless-backend.so --width=3840 --height=2160 --socket="$socket" \
    --no-config --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
weston_pid=$!
waited=0
until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
    kill -0 "$weston_pid" 2>/dev/null || e2e_fail "weston did not start: $(tail -n 5 "$E2E_TMP/weston.log")"
    [ "$waited" -lt $((E2E_DEADLINE * 10)) ] || e2e_fail "no weston socket within ${E2E_DEADLINE}s"
    sleep 0.1
    waited=$((waited + 1))
done
e2e_log "weston (headless, 3840x2160) on $socket${library:+, the game on $library}"
# SDL2 on its own, with the game's SDL's library path.
probe=0
{ env -u DISPLAY WAYLAND_DISPLAY="$socket" ${library:+LD_LIBRARY_PATH="$library"} SDL_VIDEODRIVER=wayland \
    python3 -c 'import ctypes, sys
sdl = ctypes.CDLL("libSDL2-2.0.so.0")
sys.exit(0 if sdl.SDL_Init(0x20) == 0 else 3)' >/dev/null 2>&1 || probe=$?; } 2>/dev/null
if [ "$probe" -ge 128 ]; then
    echo "SKIP: SDL2 itself ends with signal $((probe - 128)) starting its wayland driver on this weston (not the game)"
    exit 0
fi
make_layout "$E2E_TMP/game"

# run NAME OPTIONS...: plays until the game has committed 30 buffers of the
# wanted size, then ends it with SIGTERM; checks its trace and its end.
run() {
    local name=$1 width=$2 height=$3
    shift 3
    local trace="$E2E_TMP/$name.trace" deadline=$((SECONDS + E2E_DEADLINE))
    (cd "$E2E_TMP/game/build" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" \
        ${library:+LD_LIBRARY_PATH="$library"} WAYLAND_DEBUG=client SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$bin" "$@" >"$E2E_TMP/game.out" 2>"$trace") &
    E2E_GAME_PID=$!
    # A buffer of the window's size (wl_shm or Mesa's), then commits.
    until [ "$(grep -cE "create_buffer\(new id wl_buffer[@#][0-9]+, [0-9]+, $width, $height," "$trace")" -ge 1 ] &&
        [ "$(grep -c 'wl_surface[@#][0-9]*\.commit()' "$trace")" -ge 30 ]; do
        e2e_game_running || e2e_fail "$name: the game ended: $(grep -v '^\[' "$trace" | tail -n 5)"
        [ $SECONDS -lt $deadline ] || e2e_fail "$name: no ${width}x${height} buffer and 30 commits within ${E2E_DEADLINE}s; buffers: $(grep -oE 'create_buffer\([^)]*\)' "$trace" | sort | uniq -c | head -n 5)"
        sleep 0.2
    done
    grep -q 'set_app_id("org.fathomdrift.Fathomdrift")' "$trace" ||
        e2e_fail "$name: the window has not the application id"
    kill -TERM "$E2E_GAME_PID"
    local code=0
    wait "$E2E_GAME_PID" || code=$?
    E2E_GAME_PID=""
    [ "$code" = 143 ] || e2e_fail "$name: exit code $code after SIGTERM, not 143"
    # The game's own lines: not libwayland's trace, not libdecor's without
    # its plugin (the package recommends it), not the sanitizer's
    # suppression summary.
    local own
    own=$(grep -vE '^\[ *[0-9]+\.[0-9]+\]|^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$trace" |
        grep -vE "^Couldn't open plugin directory: |^No plugins found, falling back on no decorations")
    [ -z "$own" ] || e2e_fail "$name: stderr: $own"
    e2e_log "ok: $name: ${width}x${height} buffers, $(grep -c 'wl_surface[@#][0-9]*\.commit()' "$trace") commits, app id set, exit 143"
}
run window 2200 1500 --mute
run fullscreen 3840 2160 --mute --fullscreen
echo "PASS wayland"
