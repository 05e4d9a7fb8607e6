#!/usr/bin/env bash
# The Windows build under wine in Xvfb, with real keys, unpacked as from its
# zip (the executable, the DLLs, data/ beside them) into a private wine
# prefix: the menu shows, P plays, a run passes 100 m and is paused (the
# record lands in the wine user's AppData), a dive into the sea floor shows
# the game-over panel, Escape ends with 0; started again, the game shows
# the logged highscore and leaves the record as it was. Started as from
# Explorer without its font, it shows why in a message box and its log.
# Usage: wine_e2e_test.sh fathomdrift.exe DLL-FOLDER
set -uo pipefail
exe=${1:?usage: wine_e2e_test.sh fathomdrift.exe dll-folder}
dlls=${2:?usage: wine_e2e_test.sh fathomdrift.exe dll-folder}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$repo/tests/e2e/lib.sh"
. "$repo/tests/e2e/panels.sh"
e2e_no_stall_pause
command -v wine >/dev/null || e2e_fail "missing tool: wine (tools/setup.sh windows)"

e2e_start_xvfb
game="$E2E_TMP/Fathomdrift"
mkdir -p "$game/data/sounds"
cp "$exe" "$dlls"/*.dll "$game/"
cp "$repo"/resources/*.png "$repo/resources/NotoSans-Regular.ttf" "$game/data/"
cp "$repo"/resources/sounds/*.wav "$game/data/sounds/"

# A prefix of the test's own, so the AppData checked is the game's alone.
export WINEPREFIX="$E2E_TMP/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot failed: $(tail -n 5 "$E2E_TMP/wineboot.log")"
wineserver -w
cleanup_wine() {
    e2e_cleanup
    local status=$?
    WINEPREFIX="$E2E_TMP/prefix" wineserver -k 2>/dev/null
    return $status
}
trap cleanup_wine EXIT

# Under wine the window's client area is an X window of its own: every read
# of a screenshot is taken relative to it, as the desktop's tests read one
# of a window at the screen's corner.
ox=0
oy=0
e2e_pixels() {
    local shot=$1 coords=()
    shift
    while (($# >= 2)); do
        coords+=($(($1 + ox)) $(($2 + oy)))
        shift 2
    done
    e2e_x_shot pixels "$shot" "${coords[@]}"
}
region_at() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$2"
    e2e_x_shot crop "$1" "${w}x${h}+$((x + ox))+$((y + oy))" | md5sum | cut -d' ' -f1
}

# Starts the game from its folder with the platform's own driver (none
# named), waits for the menu; the shot is left in $start_shot.
start_game() {
    cd "$E2E_TMP" || exit 1
    env -u SDL_VIDEODRIVER wine "$game/fathomdrift.exe" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    read -r ox oy _ _ <<<"$(e2e_window_geometry "$win")"
    e2e_log "window $win at ($ox, $oy)"
    e2e_pointer_over "$win"
    start_shot=$(wait_panel main_panel start) || exit 1
}

log_value() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }

# --- The menu.
start_game
e2e_log "ok: menu panel under wine"
grep -q "Unable\|Font loading failed" "$E2E_TMP/game.err" && e2e_fail "start-up said: $(cat "$E2E_TMP/game.err")"

# --- P plays: seven seconds to the right pass 100 m with room to spare on
# a loaded machine (five fell short once), then P pauses, which keeps the
# record. A mine or the torpedo in the way ends the run early; then it is
# restarted and tried again.
start_key=p
for attempt in 1 2 3 4 5; do
    xdotool key "$start_key" keydown Right sleep 7 keyup Right key p
    shot=$(wait_panel paused_or_crashed paused) || exit 1
    crashed_panel "$shot" || break
    e2e_log "run $attempt ended before the pause; restarting"
    [ "$attempt" -lt 5 ] || e2e_fail "five runs in a row ended within five seconds"
    start_key=r
done
e2e_log "ok: a run played and paused"

# The record, in the wine user's roaming AppData.
log=""
find_log() {
    log=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Fathomdrift/highscore.log' 2>/dev/null | head -n 1)
    [ -n "$log" ] && [ -s "$log" ]
}
e2e_wait_until "$E2E_DEADLINE" find_log || e2e_fail "no record in AppData/Roaming/Fathomdrift after the pause"
[ "$(head -n 1 "$log" | tr -d '\r')" = "[HIGHSCORE]" ] || e2e_fail "the record has no header: $(head -n 3 "$log")"
points=$(log_value "$log" points)
[ "${points:-0}" -ge 1 ] || e2e_fail "the record holds points '$points'"
e2e_log "ok: record at ${log#"$WINEPREFIX"/}, points=$points"
ls "$(dirname "$log")" | grep -q '\.tmp\.' && e2e_fail "a temporary file is left beside the record"

# --- A crash shows the game-over panel.
e2e_key p
wait_panel no_paused_panel resumed >/dev/null || exit 1
dive_until_crash "dive" >/dev/null || exit 1
e2e_log "ok: game-over panel after the crash"

# --- Back to the menu, Escape ends with 0.
e2e_key m
menu_shot=$(wait_panel main_panel menu) || exit 1
cp "$log" "$E2E_TMP/record-before-restart"
quit_game "first start"

# --- Started again: the status bar shows the logged highscore (as in the
# menu before Escape), and the record is as it was.
start_game
[ "$(region_at "$start_shot" 676x35+0+5)" = "$(region_at "$menu_shot" 676x35+0+5)" ] ||
    e2e_fail "second start: the status bar does not show the logged highscore"
cmp -s "$log" "$E2E_TMP/record-before-restart" || e2e_fail "second start: the record changed"
e2e_log "ok: second start shows highscore $(log_value "$log" points) from the record"
quit_game "second start"

# --- Started as from Explorer (no console, no standard streams) without its
# font: start-up fails with a message box, and the reason is in the log
# beside the record.
rm "$game/data/NotoSans-Regular.ttf"
cd "$E2E_TMP" || exit 1
wine start /wait /unix "$game/fathomdrift.exe" >/dev/null 2>&1 &
E2E_GAME_PID=$!
messages="$(dirname "$log")/fathomdrift.log"
logged() { grep -q "Unable to load font" "$messages" 2>/dev/null; }
e2e_wait_until "$E2E_DEADLINE" logged || e2e_fail "no reason in $messages: $(cat "$messages" 2>/dev/null)"
# The box: a small window of the program's name (the game's own is gone).
box_shown() {
    local id w
    for id in $(xdotool search --name '^Fathomdrift$' 2>/dev/null); do
        read -r _ _ w _ <<<"$(e2e_window_geometry "$id")"
        if [ "${w:-0}" -gt 0 ] && [ "$w" -lt 900 ]; then
            box=$id
            return 0
        fi
    done
    return 1
}
e2e_wait_until "$E2E_DEADLINE" box_shown || e2e_fail "no message box after the failed start"
e2e_log "ok: message box $box, and in the log: $(grep "Unable to load font" "$messages" | tr -d '\r')"
e2e_pointer_over "$box"
e2e_key Return
e2e_wait_exit "$E2E_DEADLINE"
code=$?
[ "$code" != 124 ] || e2e_fail "the program did not end after the message box"
e2e_log "ok: ended after the message box"

echo "e2e: Windows build under wine passed"
