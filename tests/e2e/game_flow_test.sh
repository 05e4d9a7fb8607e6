#!/usr/bin/env bash
# The whole game flow on the real binary with real keys, every state checked
# on a screenshot: menu, help and back, a run with a point for distance, pause
# (the record is logged), resume, a crash into the sea floor, restart, a
# second crash, back to the menu and Escape. Then the program is started
# again and must show the best points it read from the log.
#
# The game reads and writes ../resources/ relative to its working directory,
# so it runs in a private layout and never touches the repository's log.
# With FATHOMDRIFT_SAVE_SHOTS=1 the menu and a run in play are saved as
# docs/menu.png and docs/play.png.
set -uo pipefail
bin=${1:?usage: game_flow_test.sh path/to/fathomdrift}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_no_stall_pause

# Colours of the scene beyond the panels' (0xRRGGBB).
band_over_sky=305770 # status bar band, alpha 189 over the sky
edge_line=292929
sea_floor=264458 # the near layer's body colour

# The status bar band over the sky with its edge line, and the sea floor
# along the bottom of the window.
expect_scene() {
    local what=$1 shot=$2 colours floor=0 i
    mapfile -t colours < <(e2e_pixels "$shot" 700 20 700 40 300 40 \
        50 745 175 745 300 745 425 745 550 745 675 745 800 745 925 745 1050 745)
    colour_close "${colours[0]}" $band_over_sky 3 || e2e_fail "$what: status bar band is ${colours[0]}"
    [ "${colours[1]}" = $edge_line ] && [ "${colours[2]}" = $edge_line ] ||
        e2e_fail "$what: no status bar edge line (${colours[1]}, ${colours[2]})"
    for ((i = 3; i < 12; i++)); do
        [ "${colours[i]}" = $sea_floor ] && floor=$((floor + 1))
    done
    [ "$floor" -ge 6 ] || e2e_fail "$what: sea floor not along the bottom ($floor of 9)"
    e2e_log "ok: $what: status bar band and sea floor"
}

# Width in pixels of the white title text on the 550 x 300 panel.
title_width() {
    convert "$1" -crop 530x70+285+245 +repage txt:- | awk -F'[(),]' '
        NR > 1 && $3 > 200 && $4 > 200 && $5 > 200 {
            x = $1 + 0
            if (min == "" || x < min) min = x
            if (x > max) max = x
        }
        END { print (min == "" ? 0 : max - min + 1) }'
}


log_value() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }

save_doc_shot() {
    [ "${FATHOMDRIFT_SAVE_SHOTS:-}" = 1 ] || return 0
    convert "$1" -crop 1100x750+0+0 +repage "$repo/docs/$2" && e2e_log "saved docs/$2"
}

# Play time in the window, counted short: a phase runs from the key that
# starts play to the last moment play was seen going on.
play_seconds=0
phase_start=0
play_begins() { phase_start=$SECONDS; }
play_ends_at() { play_seconds=$((play_seconds + $1 - phase_start)); }


e2e_start_xvfb
layout="$E2E_TMP/game"
make_layout "$layout"
log="$layout/resources/highscore.log"

# --- Menu, help and back.
start_in "$layout"
shot=$start_shot
e2e_log "ok: menu panel"
expect_scene "menu" "$shot"
save_doc_shot "$shot" menu.png
[ ! -e "$log" ] || e2e_fail "a highscore log exists before any run"

e2e_key h
shot=$(wait_panel help_panel help) || exit 1
e2e_log "ok: help panel"
expect_scene "help" "$shot"

e2e_key h
shot=$(wait_panel main_panel menu-again) || exit 1
e2e_log "ok: back in the menu"

# A shot of a run in play: no panel, the status bar and the sea floor.
play_checked=0
check_play_shot() {
    main_panel "$1" && e2e_fail "play: a panel is shown during the run"
    expect_scene "play" "$1"
    save_doc_shot "$1" play.png
    play_checked=1
}

# --- A run: about five seconds to the right passes 100 m; then P at once,
# all in one xdotool call, so that a slow machine adds no play between (a
# screenshot there takes seconds on a loaded machine). A mine or the
# torpedo in the way ends the run early; then it is restarted and tried
# again.
start_key=p
for attempt in 1 2 3 4 5; do
    play_begins
    xdotool key "$start_key" keydown Right sleep 5 keyup Right key p
    paused_at=$SECONDS
    shot=$(wait_panel paused_or_crashed paused) || exit 1
    crashed_panel "$shot" || break
    e2e_log "run $attempt ended before the pause; restarting"
    [ "$attempt" -lt 5 ] || e2e_fail "five runs in a row ended within five seconds"
    start_key=r
done
play_ends_at "$paused_at"

# --- Paused: the run's record is in the log.
paused_panel "$shot" || e2e_fail "pause: paused panel not seen"
e2e_log "ok: paused panel"
expect_scene "paused" "$shot"
[ -s "$log" ] || e2e_fail "pause: no highscore log written"
[ "$(head -n 1 "$log")" = "[HIGHSCORE]" ] || e2e_fail "pause: log has no header"
logged_points=$(log_value "$log" points)
logged_distance=$(log_value "$log" distance)
[ "${logged_points:-0}" -ge 1 ] || e2e_fail "pause: log holds points '$logged_points'"
[ "${logged_distance:-0}" -ge 100 ] || e2e_fail "pause: log holds distance '$logged_distance'"
e2e_log "ok: log after pause: points=$logged_points distance=$logged_distance"

# Still paused a second later: the world stands still.
sleep 1
again=$(screenshot still-paused)
[ "$(region "$shot" 1100x750+0+0)" = "$(region "$again" 1100x750+0+0)" ] ||
    e2e_fail "pause: the screen changed while paused"
e2e_log "ok: nothing moves while paused"

# --- Resume and dive into the sea floor.
e2e_key p
play_begins
shot=$(wait_panel no_paused_panel resumed) || exit 1
e2e_log "ok: resumed"
# The run may end while a slow machine takes the shot; then a later shot
# of play is checked.
crashed_panel "$shot" || check_play_shot "$shot"

check_crashed() {
    local shot=$1 width
    expect_scene "$2" "$shot"
    width=$(title_width "$shot")
    # "CRASHED" at 50 points is about 220 pixels wide, "OUT OF FUEL" about 300.
    [ "$width" -ge 150 ] && [ "$width" -le 260 ] ||
        e2e_fail "$2: the title is $width pixels wide, not \"CRASHED\""
    e2e_log "ok: $2: \"CRASHED\" panel (title $width px wide)"
}

dive_until_crash "first dive" >"$E2E_TMP/dive1"
play_ends_at "$dive_alive"
shot=$(cat "$E2E_TMP/dive1")
check_crashed "$shot" "first crash"

# --- Restart and play on until the game has run 30 s of play in the
# window; a run that ends meanwhile is restarted.
e2e_key r
play_begins
shot=$(wait_panel no_crashed_panel restarted) || exit 1
e2e_log "ok: restarted"
alive=$SECONDS
while [ $((play_seconds + alive - phase_start)) -lt 32 ] || [ "$play_checked" = 0 ]; do
    sleep 2
    e2e_game_running || e2e_fail "the game ended during play"
    taken=$SECONDS
    shot=$(screenshot playing)
    if crashed_panel "$shot"; then
        play_ends_at "$alive"
        e2e_log "a run ended on its own; restarting"
        e2e_key r
        play_begins
        alive=$SECONDS
        wait_panel no_crashed_panel restart >/dev/null || exit 1
    else
        alive=$taken
        [ "$play_checked" = 1 ] || check_play_shot "$shot"
    fi
done

dive_until_crash "second dive" >"$E2E_TMP/dive2"
play_ends_at "$dive_alive"
shot=$(cat "$E2E_TMP/dive2")
check_crashed "$shot" "second crash"
[ "$play_seconds" -ge 30 ] || e2e_fail "only ${play_seconds}s of play"
e2e_log "ok: the game ran ${play_seconds}s of play in the window"

# --- Back to the menu and out.
e2e_key m
menu_shot=$(wait_panel main_panel menu-after-runs) || exit 1
e2e_log "ok: back in the menu after the runs"
cp "$log" "$E2E_TMP/log-before-restart"
quit_game "first start"

# --- Started again, the game shows the best points from the log: its
# status bar texts match those of the menu before Escape (run values 0,
# the same highscore), and the log is left as it was.
start_in "$layout"
shot=$start_shot
[ "$(region "$shot" 676x35+0+5)" = "$(region "$menu_shot" 676x35+0+5)" ] ||
    e2e_fail "second start: the status bar does not show the logged highscore"
cmp -s "$log" "$E2E_TMP/log-before-restart" || e2e_fail "second start: the log changed"
e2e_log "ok: second start shows highscore $(log_value "$log" points) from the log"
quit_game "second start"

# --- Without a log the highscore area differs (it shows 0).
fresh="$E2E_TMP/fresh"
make_layout "$fresh"
start_in "$fresh"
fresh_shot=$start_shot
[ "$(region "$fresh_shot" 200x35+350+5)" != "$(region "$shot" 200x35+350+5)" ] ||
    e2e_fail "without a log the highscore area looks the same as with one"
[ "$(region "$fresh_shot" 150x35+200+5)" = "$(region "$shot" 150x35+200+5)" ] ||
    e2e_fail "the points area differs between the two starts"
e2e_log "ok: without a log the highscore area differs"
quit_game "start without log"

echo "e2e: game flow test passed"
