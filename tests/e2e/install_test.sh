#!/usr/bin/env bash
# The installed game: installed under a private prefix, started from an
# unrelated folder with a private home, it opens with its pictures, keeps its
# record in that home and leaves the build tree's resources/ alone; --help,
# --version and a wrong option answer without opening a window.
# Usage: install_test.sh <build dir> <version>
set -uo pipefail
build=${1:?usage: install_test.sh <build dir> <version>}
version=${2:?usage: install_test.sh <build dir> <version>}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
resources="$(cd "$here/../../resources" && pwd)"
. "$here/lib.sh"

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
win=$(e2e_find_window Fathomdrift 20) || exit 1
e2e_pointer_over "$win"
sleep 2
log="$home/.local/share/fathomdrift/highscore.log"
[ "$(stat -c %a "$home/.local/share/fathomdrift")" = 700 ] ||
    e2e_fail "the record's folder is not private"

# Yellow hull pixels in the left part of the sea, where the submarine sails.
sub_pixels() {
    convert "$1" -crop 700x560+0+130 +repage txt:- | awk -F'[(),]' '
        NR > 1 && $3 > 180 && $4 > 120 && $5 < 100 { n++ } END { print n + 0 }'
}

# About five seconds to the right earns the point for 100 m; a run that ends
# in the way before that is restarted.
e2e_key p
sleep 0.3
for attempt in 1 2 3 4 5; do
    e2e_key_down Right
    sleep 5
    e2e_key_up Right
    shot="$E2E_TMP/play-$attempt.png"
    e2e_screenshot "$shot"
    e2e_key p
    sleep 0.7
    [ -s "$log" ] && break
    e2e_log "run $attempt ended before its first point; restarting"
    [ "$attempt" -lt 5 ] || e2e_fail "five runs in a row ended before 100 m"
    e2e_key r
    sleep 0.3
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
win=$(e2e_find_window Fathomdrift 20) || exit 1
e2e_pointer_over "$win"
sleep 1
e2e_key Escape
e2e_wait_exit 15
code=$?
e2e_expect_equal "exit code without a home" 0 "$code"
e2e_expect_equal "warnings without a home" 1 "$(grep -c "will not be kept" "$E2E_TMP/game.err")"
[ -e "$E2E_TMP/no-such-home" ] && e2e_fail "a home folder was made"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "files appeared in the working folder: $(ls -A "$elsewhere")"

[ "$before" = "$(snapshot)" ] || e2e_fail "the build tree's resources/ changed"
e2e_log "ok: the build tree's resources/ is untouched"
echo "e2e: install test passed"
