#!/usr/bin/env bash
# Helpers for end-to-end tests that play the game: a private game directory
# and the recognition of the dialog panels on screenshots. Source after
# lib.sh; needs $repo (the repository's root).

# Colours the game paints (0xRRGGBB).
water=2F76A2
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

# src blended over dst with a per-surface alpha, as RRGGBB in $blended.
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
    file="$E2E_TMP/shot-$(date +%s%N)-${1:-shot}.ppm"
    e2e_screenshot "$file"
    echo "$file"
}

# A crop of a screenshot as raw pixels, for exact comparisons.
region() { e2e_x_shot crop "$1" "$2" | md5sum | cut -d' ' -f1; }

# The panel of the given geometry and colours is shown: along both sides
# the frame, two pixels in, is the frame colour blended over the scene just
# outside, and along a text-free row through the middle the inside is the
# panel colour blended over the water. Things passing behind the sides may
# spoil a share of the samples (a mine's chain right under one side spoils
# that whole side), so two in five are enough; with no panel shown none
# agree.
panel_shown() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 inner=$6 frame=$7 row=$8
    local coords=() row_y dx
    for ((row_y = y + 10; row_y <= y + h - 10; row_y += 15)); do
        coords+=($((x - 1)) "$row_y" $((x + 1)) "$row_y")
        coords+=($((x + w)) "$row_y" $((x + w - 2)) "$row_y")
    done
    for dx in 20 70 120 170 275 400 450 500 530; do
        coords+=($((x + dx)) "$row")
    done
    local colours
    mapfile -t colours < <(e2e_pixels "$shot" "${coords[@]}")
    local n=${#colours[@]} i=0 sides=0 frame_ok=0 middle_ok=0
    [ "$n" -eq $((${#coords[@]} / 2)) ] || return 1
    while [ $((i + 9)) -lt "$n" ]; do
        sides=$((sides + 1))
        blend "$frame" "${colours[i]}" $panel_alpha
        colour_close "${colours[i + 1]}" "$blended" 4 && frame_ok=$((frame_ok + 1))
        i=$((i + 2))
    done
    blend "$inner" $water $panel_alpha
    for ((; i < n; i++)); do
        colour_close "${colours[i]}" "$blended" 4 && middle_ok=$((middle_ok + 1))
    done
    e2e_log "panel $inner at ($x, $y): frame $frame_ok of $sides, middle $middle_ok of 9"
    [ $((frame_ok * 10)) -ge $((sides * 4)) ] && [ "$middle_ok" -ge 5 ]
}

main_panel() { panel_shown "$1" 275 225 550 300 $blue_panel $blue_frame 375; }
help_panel() { panel_shown "$1" 225 165 650 420 $blue_panel $blue_frame 385; }
paused_panel() { panel_shown "$1" 275 225 550 300 $blue_panel $blue_frame 335; }
crashed_panel() { panel_shown "$1" 275 225 550 300 $red_panel $red_frame 375; }

# Takes screenshots until the check $1 (a panel function, or any function
# of a screenshot) holds for one, or $3 seconds (default E2E_DEADLINE) have
# passed; prints the last one's path and returns the check's verdict on it.
shot_until() {
    local check=$1 name=$2 until=$((SECONDS + ${3:-$E2E_DEADLINE})) shot
    while :; do
        shot=$(screenshot "$name")
        "$check" "$shot" && break
        if [ "$SECONDS" -ge "$until" ]; then
            echo "$shot"
            return 1
        fi
        e2e_game_running || break
        sleep 0.3
    done
    echo "$shot"
    "$check" "$shot" 2>/dev/null
}

# The same, failing the test when the check never holds; e.g.
#   shot=$(wait_panel help_panel "help") || exit 1
wait_panel() {
    local shot
    shot=$(shot_until "$@") || e2e_fail "$2: $1 not seen within ${3:-$E2E_DEADLINE}s"
    echo "$shot"
}

no_panel() { ! main_panel "$1" && ! paused_panel "$1" && ! crashed_panel "$1" && ! help_panel "$1"; }
no_main_panel() { ! main_panel "$1"; }
no_paused_panel() { ! paused_panel "$1"; }
no_crashed_panel() { ! crashed_panel "$1"; }
paused_or_crashed() { paused_panel "$1" || crashed_panel "$1"; }

# Holds a key for $2 seconds of play.
hold() { e2e_hold "$@"; }

# Holds Down until the game-over panel shows (the check $2, crashed_panel
# by default) within $3 seconds (default 90); prints that screenshot. A
# paused panel on the way fails the test: with the stall pause off and the
# keyboard focus kept, nothing pauses a run but P. Leaves in $dive_alive
# the last moment ($SECONDS) play was seen going on.
dive_until_crash() {
    local what=$1 check=${2:-crashed_panel} until=$((SECONDS + ${3:-90})) taken shot=""
    dive_alive=$SECONDS
    e2e_key_down Down
    while :; do
        sleep 1
        e2e_game_running || break
        taken=$SECONDS
        shot=$(screenshot dive)
        "$check" "$shot" && break
        paused_panel "$shot" && { e2e_key_up Down; e2e_fail "$what: the run paused while diving"; }
        dive_alive=$taken
        [ "$SECONDS" -lt "$until" ] || break
    done
    e2e_key_up Down
    [ -n "$shot" ] && "$check" "$shot" ||
        e2e_fail "$what: no game-over panel after $((SECONDS - until + ${3:-90}))s of diving"
    echo "$shot"
}

# Starts the game ($bin) in layout $1's build/ and leaves its window in $win
# with the pointer over it, so that it has the keyboard, once the menu
# shows; the shot of the menu is left in $start_shot.
start_in() {
    cd "$1/build" || e2e_fail "no layout at $1"
    e2e_start_game "$bin"
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    e2e_pointer_over "$win"
    start_shot=$(wait_panel main_panel start) || exit 1
}

# Escape, then the game must end with exit code 0 (within E2E_DEADLINE).
quit_game() {
    e2e_key Escape
    e2e_wait_exit "$E2E_DEADLINE"
    local code=$?
    e2e_expect_equal "$1: exit code after Escape" 0 "$code"
}
