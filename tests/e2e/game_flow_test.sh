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
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac

# Colours the game paints (0xRRGGBB).
water=2F76A2
band_over_sky=305770 # status bar band, alpha 189 over the sky
edge_line=292929
sea_floor=264458 # the near layer's body colour
blue_panel=21323C
blue_frame=0E161A
red_panel=BC0D0D
red_frame=790D0D
panel_alpha=140

# A private game directory: resources/ (every file of the repository's, but
# no log) and build/ to run in.
make_layout() {
    local dir=$1 f
    mkdir -p "$dir/resources" "$dir/build"
    for f in "$repo"/resources/*; do
        case "$(basename "$f")" in highscore.log*) continue ;; esac
        ln -s "$f" "$dir/resources/"
    done
}

# src blended over dst with a per-surface alpha, as RRGGBB in $blended (no
# subshell: the checks run it often).
blend() {
    local s=$((16#$1)) d=$((16#$2)) a=$3 out=0 shift sc dc
    for shift in 16 8 0; do
        sc=$(((s >> shift) & 255))
        dc=$(((d >> shift) & 255))
        out=$((out | ((dc + (sc - dc) * a / 255) << shift)))
    done
    printf -v blended '%06X' "$out"
}

# True when two RRGGBB colours differ by at most $3 in every channel.
colour_close() {
    local a=$((16#$1)) b=$((16#$2)) tolerance=$3 shift diff
    for shift in 16 8 0; do
        diff=$((((a >> shift) & 255) - ((b >> shift) & 255)))
        [ "${diff#-}" -le "$tolerance" ] || return 1
    done
}

# Takes a screenshot and prints its path.
screenshot() {
    local file
    file="$E2E_TMP/shot-$(date +%s%N)-$1.png"
    e2e_screenshot "$file"
    echo "$file"
}

# The panel of the given geometry and colours is shown. Along both sides the
# frame, two pixels in, is the frame colour blended over the scene seen just
# outside the panel, and along a text-free row through the middle the inside
# is the panel colour blended over the water. Items, chains, sharks and the
# sea floor's jagged edge pass behind the sides, so a share of the samples
# may disagree; with no panel shown none agree. The inside twelve pixels in
# is only logged: the scene behind it too often differs from the outside.
panel_shown() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 inner=$6 frame=$7 row=$8
    local coords=() row_y dx
    for ((row_y = y + 10; row_y <= y + h - 10; row_y += 15)); do
        coords+=($((x - 1)) "$row_y" $((x + 1)) "$row_y" $((x + 11)) "$row_y")
        coords+=($((x + w)) "$row_y" $((x + w - 2)) "$row_y" $((x + w - 12)) "$row_y")
    done
    for dx in 20 70 120 170 275 400 450 500 530; do
        coords+=($((x + dx)) "$row")
    done
    local colours
    mapfile -t colours < <(e2e_pixels "$shot" "${coords[@]}")
    local n=${#colours[@]} i=0 sides=0 frame_ok=0 inside_ok=0 middle_ok=0
    [ "$n" -eq $((${#coords[@]} / 2)) ] || return 1
    while [ $((i + 9)) -lt "$n" ]; do
        sides=$((sides + 1))
        blend "$frame" "${colours[i]}" $panel_alpha
        colour_close "${colours[i + 1]}" "$blended" 4 && frame_ok=$((frame_ok + 1))
        blend "$inner" "${colours[i]}" $panel_alpha
        colour_close "${colours[i + 2]}" "$blended" 4 && inside_ok=$((inside_ok + 1))
        i=$((i + 3))
    done
    blend "$inner" $water $panel_alpha
    for ((; i < n; i++)); do
        colour_close "${colours[i]}" "$blended" 4 && middle_ok=$((middle_ok + 1))
    done
    e2e_log "panel $inner at ($x, $y): frame $frame_ok and inside $inside_ok of $sides, middle $middle_ok of 9"
    [ $((frame_ok * 10)) -ge $((sides * 6)) ] && [ "$middle_ok" -ge 5 ]
}

main_panel() { panel_shown "$1" 275 225 550 300 $blue_panel $blue_frame 375; }
help_panel() { panel_shown "$1" 225 165 650 420 $blue_panel $blue_frame 385; }
paused_panel() { panel_shown "$1" 275 225 550 300 $blue_panel $blue_frame 335; }
crashed_panel() { panel_shown "$1" 275 225 550 300 $red_panel $red_frame 375; }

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

# A crop of a screenshot as raw pixels, for exact comparisons.
region() { convert "$1" -crop "$2" +repage rgb:- | md5sum | cut -d' ' -f1; }

log_value() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }

save_doc_shot() {
    [ "${FATHOMDRIFT_SAVE_SHOTS:-}" = 1 ] || return 0
    convert "$1" -crop 1100x750+0+0 +repage "$repo/docs/$2" && e2e_log "saved docs/$2"
}

# Holds a key for $2 seconds.
hold() {
    e2e_key_down "$1"
    sleep "$2"
    e2e_key_up "$1"
}

# Play time in the window, counted short: a phase runs from the key that
# starts play to the last moment play was seen going on.
play_seconds=0
phase_start=0
play_begins() { phase_start=$SECONDS; }
play_ends_at() { play_seconds=$((play_seconds + $1 - phase_start)); }

start_in_layout() {
    cd "$1/build" || e2e_fail "no layout at $1"
    e2e_start_game "$bin"
    win=$(e2e_find_window Fathomdrift 20) || exit 1
    e2e_pointer_over "$win"
    sleep 2
}

quit_game() {
    e2e_key Escape
    e2e_wait_exit 15
    local code=$?
    e2e_expect_equal "$1: exit code after Escape" 0 "$code"
}

e2e_start_xvfb
layout="$E2E_TMP/game"
make_layout "$layout"
log="$layout/resources/highscore.log"

# --- Menu, help and back.
start_in_layout "$layout"
shot=$(screenshot menu)
main_panel "$shot" || e2e_fail "menu: main panel not seen"
e2e_log "ok: menu panel"
expect_scene "menu" "$shot"
save_doc_shot "$shot" menu.png
[ ! -e "$log" ] || e2e_fail "a highscore log exists before any run"

e2e_key h
sleep 0.7
shot=$(screenshot help)
help_panel "$shot" || e2e_fail "help: help panel not seen"
e2e_log "ok: help panel"
expect_scene "help" "$shot"

e2e_key h
sleep 0.7
shot=$(screenshot menu-again)
main_panel "$shot" || e2e_fail "back from help: main panel not seen"
e2e_log "ok: back in the menu"

# --- A run: about five seconds to the right passes 100 m; then P at once.
# A mine or the torpedo in the way ends the run early; then it is restarted
# and tried again.
e2e_key p
play_begins
sleep 0.3
for attempt in 1 2 3 4 5; do
    hold Right 5
    play_shot=$(screenshot play)
    paused_at=$SECONDS
    e2e_key p
    sleep 0.7
    shot=$(screenshot paused)
    crashed_panel "$shot" || break
    e2e_log "run $attempt ended before the pause; restarting"
    [ "$attempt" -lt 5 ] || e2e_fail "five runs in a row ended within five seconds"
    e2e_key r
    play_begins
    sleep 0.3
done
play_ends_at "$paused_at"
main_panel "$play_shot" && e2e_fail "play: a panel is shown during the run"
crashed_panel "$play_shot" && e2e_fail "play: the game-over panel is shown during the run"
expect_scene "play" "$play_shot"
save_doc_shot "$play_shot" play.png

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
sleep 0.7
shot=$(screenshot resumed)
paused_panel "$shot" && e2e_fail "resume: the paused panel is still shown"
e2e_log "ok: resumed"

# Holds Down until the game-over panel shows; prints the screenshot.
dive_until_crash() {
    local started=$SECONDS alive=$SECONDS taken shot=""
    e2e_key_down Down
    while [ $((SECONDS - started)) -lt 30 ]; do
        sleep 1
        taken=$SECONDS
        shot=$(screenshot dive)
        crashed_panel "$shot" && break
        alive=$taken
        e2e_game_running || break
    done
    e2e_key_up Down
    play_ends_at "$alive"
    crashed_panel "$shot" ||
        e2e_fail "$1: no game-over panel after $((SECONDS - started))s of diving"
    echo "$shot"
}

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
shot=$(cat "$E2E_TMP/dive1")
check_crashed "$shot" "first crash"

# --- Restart and play on until the game has run 30 s of play in the
# window; a run that ends meanwhile is restarted.
e2e_key r
play_begins
sleep 0.7
shot=$(screenshot restarted)
crashed_panel "$shot" && e2e_fail "restart: the game-over panel is still shown"
e2e_log "ok: restarted"
alive=$SECONDS
while [ $((play_seconds + alive - phase_start)) -lt 32 ]; do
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
        sleep 0.3
    else
        alive=$taken
    fi
done

dive_until_crash "second dive" >"$E2E_TMP/dive2"
shot=$(cat "$E2E_TMP/dive2")
check_crashed "$shot" "second crash"
[ "$play_seconds" -ge 30 ] || e2e_fail "only ${play_seconds}s of play"
e2e_log "ok: the game ran ${play_seconds}s of play in the window"

# --- Back to the menu and out.
e2e_key m
sleep 0.7
menu_shot=$(screenshot menu-after-runs)
main_panel "$menu_shot" || e2e_fail "after M: main panel not seen"
e2e_log "ok: back in the menu after the runs"
cp "$log" "$E2E_TMP/log-before-restart"
quit_game "first start"

# --- Started again, the game shows the best points from the log: its
# status bar texts match those of the menu before Escape (run values 0,
# the same highscore), and the log is left as it was.
start_in_layout "$layout"
shot=$(screenshot restart-menu)
main_panel "$shot" || e2e_fail "second start: main panel not seen"
[ "$(region "$shot" 676x35+0+5)" = "$(region "$menu_shot" 676x35+0+5)" ] ||
    e2e_fail "second start: the status bar does not show the logged highscore"
cmp -s "$log" "$E2E_TMP/log-before-restart" || e2e_fail "second start: the log changed"
e2e_log "ok: second start shows highscore $(log_value "$log" points) from the log"
quit_game "second start"

# --- Without a log the highscore area differs (it shows 0).
fresh="$E2E_TMP/fresh"
make_layout "$fresh"
start_in_layout "$fresh"
fresh_shot=$(screenshot fresh-menu)
main_panel "$fresh_shot" || e2e_fail "start without log: main panel not seen"
[ "$(region "$fresh_shot" 200x35+350+5)" != "$(region "$shot" 200x35+350+5)" ] ||
    e2e_fail "without a log the highscore area looks the same as with one"
[ "$(region "$fresh_shot" 150x35+200+5)" = "$(region "$shot" 150x35+200+5)" ] ||
    e2e_fail "the points area differs between the two starts"
e2e_log "ok: without a log the highscore area differs"
quit_game "start without log"

echo "e2e: game flow test passed"
