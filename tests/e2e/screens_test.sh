#!/usr/bin/env bash
# The window on screens of other sizes, in Xvfb: on a 1024x600 screen it
# fits, the menu shown scaled; on a 1920x1080 screen --fullscreen shows the
# menu scaled and letterboxed, P plays and F11 returns to a window; a window
# resized by another client shows the playfield scaled to fill it; on a
# 3840x2160 screen the window opens at twice the playfield's size.
# Usage: screens_test.sh path/to/fathomdrift [case...]
# (cases: small fullscreen resized large; all by default).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$(realpath "${1:?usage: screens_test.sh path/to/fathomdrift [case...]}")
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(small fullscreen resized large)
. "$here/lib.sh"
e2e_no_stall_pause

# Colours the game paints: the sky under the status bar, the menu panel (its
# colour blended over open water) and the bars around a scaled playfield.
sky=3990C6
panel=27506A
bar=0B1A2A

# A private copy of the game's folder, so no settings file of the
# developer's opens the game fullscreen, and nothing here changes theirs.
start_private() {
    local resources
    resources=$(cd "$(dirname "$bin")/../resources" && pwd)
    mkdir -p "$E2E_TMP/game/build"
    cp -r "$resources" "$E2E_TMP/game/resources"
    rm -f "$E2E_TMP/game/resources/settings.ini" "$E2E_TMP/game/resources/highscore.log"
    # Each case runs in a subshell of its own, so the folder stays its.
    cd "$E2E_TMP/game/build" || e2e_fail "no private game folder"
    e2e_start_game "$bin" --mute "$@"
}

# Whether the screen's pixels at the playfield positions given (X Y RRGGBB
# triples) show those colours, for a playfield shown at ($1, $2) with the
# size $3 x $4.
shot="$E2E_TMP/screen.ppm"
shows() {
    local ox=$1 oy=$2 aw=$3 ah=$4
    shift 4
    e2e_game_running || e2e_fail "the game ended on its own"
    e2e_screenshot "$shot" || return 1
    local args=() want=() x y c
    while [ $# -gt 0 ]; do
        x=$1 y=$2 c=$3
        shift 3
        args+=("$(awk -v o="$ox" -v v="$x" -v a="$aw" 'BEGIN { printf "%d", o + (v + 0.5) * a / 1100 }')")
        args+=("$(awk -v o="$oy" -v v="$y" -v a="$ah" 'BEGIN { printf "%d", o + (v + 0.5) * a / 750 }')")
        want+=("$c")
    done
    mapfile -t got < <(e2e_pixels "$shot" "${args[@]}")
    [ "${got[*]}" = "${want[*]}" ] || {
        last_seen="${got[*]} (wanted ${want[*]} at ${args[*]})"
        return 1
    }
}
last_seen=""

# Sky at the left; the menu panel at four places where nothing passes
# behind it.
menu_points=(10 70 "$sky" 290 240 "$panel" 810 236 "$panel" 290 400 "$panel" 810 400 "$panel")

quit_game() {
    e2e_pointer_over "$1"
    e2e_key Escape
    e2e_wait_exit "$E2E_DEADLINE"
    e2e_expect_equal "exit code after Escape" 0 "$?"
}

case_small() (
    E2E_SCREEN=1024x600x24 e2e_start_xvfb
    start_private
    win=$(e2e_find_window Fathomdrift) || exit 1
    # No window manager: the screen less a 32-pixel margin, 0.757 of the
    # playfield (its height decides).
    e2e_expect_geometry "$win" "0 0 833 568"
    e2e_wait_until "$E2E_DEADLINE" shows 0 0 833 568 "${menu_points[@]}" ||
        e2e_fail "menu not shown scaled: $last_seen"
    e2e_log "ok: menu shown at 833x568"
    quit_game "$win"
)

case_fullscreen() (
    E2E_SCREEN=1920x1080x24 e2e_start_xvfb
    start_private --fullscreen
    win=$(e2e_find_window Fathomdrift) || exit 1
    # 1.44 times: 1584x1080, bars of 168 pixels at the sides.
    e2e_wait_until "$E2E_DEADLINE" shows 168 0 1584 1080 "${menu_points[@]}" -100 500 "$bar" \
        1150 500 "$bar" || e2e_fail "menu not shown fullscreen: $last_seen"
    e2e_log "ok: menu scaled and letterboxed"
    e2e_pointer_over "$win"
    e2e_key p
    # Playing: the panel is gone from the open water, the sky stays.
    playing() {
        shows 168 0 1584 1080 10 70 "$sky" || return 1
        ! shows 168 0 1584 1080 290 240 "$panel" && ! shows 168 0 1584 1080 810 236 "$panel"
    }
    e2e_wait_until "$E2E_DEADLINE" playing || e2e_fail "P did not start play: $last_seen"
    e2e_log "ok: P plays"
    e2e_key F11
    # A window again, at the top left; the rest of the screen is the root's.
    window_back() {
        [ "$(e2e_window_geometry "$win")" = "0 0 1100 750" ] &&
            shows 0 0 1100 750 10 70 "$sky" 1500 900 000000
    }
    e2e_wait_until "$E2E_DEADLINE" window_back ||
        e2e_fail "F11 did not return to a window: $(e2e_window_geometry "$win") $last_seen"
    grep -qx "fullscreen=off" "$E2E_TMP/game/resources/settings.ini" ||
        e2e_fail "settings.ini does not say fullscreen=off"
    e2e_log "ok: F11 returns to a window"
    e2e_pointer_over "$win"
    e2e_key alt+Return
    e2e_wait_until "$E2E_DEADLINE" shows 168 0 1584 1080 10 70 "$sky" -100 500 "$bar" \
        1150 500 "$bar" || e2e_fail "Alt+Enter did not go fullscreen: $last_seen"
    grep -qx "fullscreen=on" "$E2E_TMP/game/resources/settings.ini" ||
        e2e_fail "settings.ini does not say fullscreen=on"
    e2e_log "ok: Alt+Enter goes fullscreen"
    quit_game "$win"
)

case_resized() (
    e2e_start_xvfb
    start_private
    win=$(e2e_find_window Fathomdrift) || exit 1
    e2e_expect_geometry "$win" "0 0 1100 750"
    e2e_wait_until "$E2E_DEADLINE" shows 0 0 1100 750 "${menu_points[@]}" ||
        e2e_fail "menu not shown: $last_seen"
    # Taller than wide for the playfield: 1200x1000 holds it at 1200/1100,
    # 818 rows high, with bars of 91 rows above and below.
    xdotool windowsize "$win" 1200 1000
    e2e_wait_until "$E2E_DEADLINE" shows 0 91 1200 818 "${menu_points[@]}" \
        300 -50 "$bar" 300 760 "$bar" || e2e_fail "not scaled to 1200x1000: $last_seen"
    e2e_log "ok: resized to 1200x1000, scaled and letterboxed"
    # Half the size: a scale below 1.
    xdotool windowsize "$win" 550 375
    e2e_wait_until "$E2E_DEADLINE" shows 0 0 550 375 "${menu_points[@]}" 1200 900 000000 ||
        e2e_fail "not scaled to 550x375: $last_seen"
    e2e_log "ok: resized to 550x375"
    quit_game "$win"
)

case_large() (
    E2E_SCREEN=3840x2160x24 e2e_start_xvfb
    start_private
    win=$(e2e_find_window Fathomdrift) || exit 1
    e2e_expect_geometry "$win" "0 0 2200 1500"
    e2e_wait_until "$E2E_DEADLINE" shows 0 0 2200 1500 "${menu_points[@]}" ||
        e2e_fail "menu not shown at 2x: $last_seen"
    e2e_log "ok: window at 2x"
    quit_game "$win"
)

for c in "${cases[@]}"; do
    "case_$c" || exit 1
done
echo "e2e: screens test passed"
