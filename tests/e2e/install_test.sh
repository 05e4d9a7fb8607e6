#!/usr/bin/env bash
# The installed game: installed under a private prefix, started from an
# unrelated folder with a private home, it opens with its pictures, keeps its
# record in that home and leaves the build tree's resources/ alone; --help,
# --version and a wrong option answer without opening a window. Where it is
# started never decides what it reads: not from a folder whose parent holds a
# partial or a whole resources/ of its own. A relative XDG_DATA_HOME is
# ignored. The window has the icon and the class the desktop entry names. The
# prefix moved one and two levels deeper keeps its font (text on screen).
# Usage: install_test.sh <build dir> <version>
set -uo pipefail
build=${1:?usage: install_test.sh <build dir> <version>}
version=${2:?usage: install_test.sh <build dir> <version>}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
resources="$(cd "$here/../../resources" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
e2e_no_stall_pause

# What the build tree's resources/ looks like: names, sizes, times, contents.
snapshot() { (cd "$resources" && find . -printf '%p %s %T@\n' | sort && cat ./* 2>/dev/null | md5sum); }
before=$(snapshot)

e2e_start_xvfb
prefix="$E2E_TMP/prefix"
home="$E2E_TMP/home"
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$home" "$elsewhere"
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
game="$prefix/bin/fathomdrift"
[ -x "$game" ] || e2e_fail "no installed executable"
[ -f "$prefix/share/fathomdrift/sub.png" ] || e2e_fail "no pictures in the data folder"
[ -r "$prefix/share/fathomdrift/NotoSans-Regular.ttf" ] || e2e_fail "the font link does not resolve"
cd "$elsewhere" || exit 1
unset XDG_DATA_HOME FATHOMDRIFT_DATA

# --- The options, without a window: no display at all is offered.
out=$(DISPLAY= HOME="$home" "$game" --version 2>&1)
code=$?
e2e_expect_equal "--version exit code" 0 "$code"
e2e_expect_equal "--version output" "fathomdrift $version" "$out"
out=$(DISPLAY= HOME="$home" "$game" --help 2>&1)
code=$?
e2e_expect_equal "--help exit code" 0 "$code"
grep -q '^Usage: fathomdrift' <<<"$out" || e2e_fail "--help prints no usage: $out"
grep -q -- '--mute' <<<"$out" || e2e_fail "--help does not list --mute"
DISPLAY= HOME="$home" "$game" --no-such-option >"$E2E_TMP/opt.out" 2>"$E2E_TMP/opt.err"
code=$?
e2e_expect_equal "unknown option exit code" 64 "$code"
[ -s "$E2E_TMP/opt.out" ] && e2e_fail "an unknown option printed on stdout"
grep -q "no-such-option" "$E2E_TMP/opt.err" || e2e_fail "the error does not name the option"
grep -q '^Usage: fathomdrift' "$E2E_TMP/opt.err" || e2e_fail "no usage after the error"
[ -e "$home/.local" ] && e2e_fail "the options made folders in the home"

# --- Played from elsewhere with a private home.
HOME="$home" e2e_start_game "$game"
win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
e2e_pointer_over "$win"
# Start-up, which makes the record's folder, is over once the menu shows.
wait_panel main_panel "menu in the home" >/dev/null || exit 1
log="$home/.local/share/fathomdrift/highscore.log"
[ "$(stat -c %a "$home/.local/share/fathomdrift")" = 700 ] ||
    e2e_fail "the record's folder is not private"

# Yellow hull pixels in the left part of the sea, where the submarine sails.
sub_pixels() {
    convert "$1" -crop 700x560+0+130 +repage txt:- | awk -F'[(),]' '
        NR > 1 && $3 > 180 && $4 > 120 && $5 < 100 { n++ } END { print n + 0 }'
}

# About five seconds to the right earns the point for 100 m; a run that ends
# in the way before that is restarted. Pausing (or the game-over panel)
# saves a beaten record in the same pass that shows the panel.
e2e_key p
wait_panel no_main_panel "the run begins" >/dev/null || exit 1
for attempt in 1 2 3 4 5; do
    e2e_hold Right 5
    shot="$E2E_TMP/play-$attempt.png"
    e2e_screenshot "$shot"
    e2e_key p
    wait_panel paused_or_crashed "run $attempt stopped" >/dev/null || exit 1
    [ -s "$log" ] && break
    e2e_log "run $attempt ended before its first point; restarting"
    [ "$attempt" -lt 5 ] || e2e_fail "five runs in a row ended before 100 m"
    e2e_key r
    wait_panel no_panel "run $((attempt + 1)) begins" >/dev/null || exit 1
done
count=$(sub_pixels "$shot")
[ "$count" -ge 700 ] || e2e_fail "the submarine is not on screen ($count hull pixels)"
e2e_log "ok: the submarine is drawn ($count hull pixels)"
mapfile -t colours < <(e2e_pixels "$shot" 10 70)
e2e_expect_equal "sky pixel (10, 70)" "3990C6" "${colours[0]}"
[ "$(head -n 1 "$log")" = "[HIGHSCORE]" ] || e2e_fail "the record has no header"
points=$(sed -n 's/^points=//p' "$log")
[ "${points:-0}" -ge 1 ] || e2e_fail "the record holds points '$points'"
e2e_log "ok: record in the home: points=$points"

e2e_key Escape
e2e_wait_exit 15
code=$?
e2e_expect_equal "exit code after Escape" 0 "$code"
grep -q "will not be kept" "$E2E_TMP/game.err" && e2e_fail "a warning about the record with a usable home"

# --- With no usable home the game still plays and says so once.
HOME="$E2E_TMP/no-such-home" e2e_start_game "$game"
win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
e2e_pointer_over "$win"
wait_panel main_panel "menu without a home" >/dev/null || exit 1
e2e_key Escape
e2e_wait_exit 15
code=$?
e2e_expect_equal "exit code without a home" 0 "$code"
e2e_expect_equal "warnings without a home" 1 "$(grep -c "will not be kept" "$E2E_TMP/game.err")"
[ -e "$E2E_TMP/no-such-home" ] && e2e_fail "a home folder was made"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "files appeared in the working folder: $(ls -A "$elsewhere")"

# --- Started where the parent folder holds a resources/ of its own.
# Starts the installed game ($1) in folder $2 with the environment in the
# rest, waits for the menu and leaves its screenshot in $shot and the window
# in $win; quit_menu_run ends it.
menu_run() {
    local game=$1 folder=$2 deadline
    shift 2
    # Sanitizer builds: libX11's own leaks are not the game's (as in lib.sh).
    (cd "$folder" && env "$@" SDL_VIDEODRIVER=x11 \
        LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$game" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift 60) || exit 1
    deadline=$((SECONDS + 60))
    until shot=$(screenshot menu) && main_panel "$shot"; do
        e2e_game_running || e2e_fail "the game ended: $(cat "$E2E_TMP/game.err")"
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no menu within 60 s from $folder"
        sleep 0.2
    done
}
quit_menu_run() {
    e2e_pointer_over "$win"
    e2e_key Escape
    e2e_wait_exit 30
    e2e_expect_equal "$1: exit code after Escape" 0 "$?"
}
# The game's own stderr, without what a sanitizer build adds at exit.
own_lines() {
    grep -Ev -e '^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$1"
}
# Snapshot of any folder: names, sizes, times, contents.
folder_state() { (cd "$1" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
# The sun is drawn at (1020, 90) in another colour than the sky beside it.
sun_drawn() {
    local sun beside
    read -r sun beside < <(e2e_pixels "$1" 1020 90 900 90 | tr '\n' ' ')
    [ "$sun" != "$beside" ]
}
# White text pixels inside the menu panel.
text_pixels() {
    convert "$1" -crop 550x300+275+225 +repage txt:- | awk -F'[(),]' '
        NR > 1 && $3 > 230 && $4 > 230 && $5 > 230 { n++ } END { print n + 0 }'
}

partial="$E2E_TMP/partial"
mkdir -p "$partial/resources" "$partial/run"
cp "$repo/resources/coin.png" "$partial/resources/"
whole="$E2E_TMP/whole"
mkdir -p "$whole/run"
cp -rL "$repo/resources" "$whole/resources"
rm -f "$whole/resources/"*.tmp*
# Its own sun is broken, so the screen shows which folder was read; its own
# record and setting must stay as they are.
head -c 100 "$repo/resources/sun.png" >"$whole/resources/sun.png"
printf '[HIGHSCORE]\ndistance=99999\npoints=999\ntime=99:59\n' >"$whole/resources/highscore.log"
printf 'sound=off\n' >"$whole/resources/settings.ini"
partial_before=$(folder_state "$partial")
whole_before=$(folder_state "$whole")

# With a partial resources/ above, and a relative XDG_DATA_HOME that must be
# ignored for the default under the home.
home2="$E2E_TMP/home2"
mkdir -p "$home2"
menu_run "$game" "$partial/run" HOME="$home2" XDG_DATA_HOME=relative/share
sun_drawn "$shot" || e2e_fail "partial resources/ above: no sun drawn"
quit_menu_run "partial resources/ above"
[ -z "$(own_lines "$E2E_TMP/game.err")" ] || e2e_fail "partial resources/ above: stderr: $(cat "$E2E_TMP/game.err")"
[ -d "$home2/.local/share/fathomdrift" ] ||
    e2e_fail "relative XDG_DATA_HOME: no record folder under the default"
[ ! -e "$partial/run/relative" ] || e2e_fail "relative XDG_DATA_HOME: a folder was made below the working folder"
e2e_log "ok: relative XDG_DATA_HOME ignored, record folder under ~/.local/share"

# With a whole resources/ above; the window's icon and class on the way.
menu_run "$game" "$whole/run" HOME="$home2"
sun_drawn "$shot" || e2e_fail "whole resources/ above: its broken sun was read"
class=$(xprop -id "$win" WM_CLASS)
wanted=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/org.fathomdrift.Fathomdrift.desktop")
[ -n "$wanted" ] || e2e_fail "the desktop entry names no StartupWMClass"
grep -q "\"$wanted\"\$" <<<"$class" || e2e_fail "WM_CLASS '$class' is not the desktop entry's '$wanted'"
e2e_log "ok: $class, StartupWMClass=$wanted"
deadline=$((SECONDS + 30))
# xprop draws each size of the icon, headed "Icon (W x H):".
until icon=$(xprop -id "$win" -notype _NET_WM_ICON 2>/dev/null) && grep -q 'Icon (16 x 16)' <<<"$icon"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no _NET_WM_ICON on the window: $(head -c 200 <<<"$icon")"
    sleep 0.2
done
e2e_log "ok: _NET_WM_ICON set: $(grep -o 'Icon ([0-9]* x [0-9]*)' <<<"$icon" | tr '\n' ' ')"
quit_menu_run "whole resources/ above"
[ "$partial_before" = "$(folder_state "$partial")" ] || e2e_fail "the partial resources/ changed"
[ "$whole_before" = "$(folder_state "$whole")" ] || e2e_fail "the whole resources/ changed"
e2e_log "ok: the installed data was read; the other folders are untouched"

# --- The prefix moved one, then two levels deeper: the font still opens.
text=$(text_pixels "$shot")
[ "$text" -ge 500 ] || e2e_fail "control: only $text text pixels in the menu"
moved="$E2E_TMP/prefix"
for deeper in one one/two; do
    mkdir -p "$E2E_TMP/$deeper"
    mv "$moved" "$E2E_TMP/$deeper/prefix"
    moved="$E2E_TMP/$deeper/prefix"
    menu_run "$moved/bin/fathomdrift" "$elsewhere" HOME="$home2"
    count=$(text_pixels "$shot")
    quit_menu_run "moved to $deeper"
    [ "$count" -ge $((text * 9 / 10)) ] ||
        e2e_fail "moved to $deeper: $count text pixels in the menu, $text before the move"
    e2e_log "ok: moved to $deeper: $count text pixels in the menu"
done

[ "$before" = "$(snapshot)" ] || e2e_fail "the build tree's resources/ changed"
e2e_log "ok: the build tree's resources/ is untouched"
echo "e2e: install test passed"
