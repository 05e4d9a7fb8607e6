#!/usr/bin/env bash
# The game against a hostile or careless user, on the real binary:
#   cut     a cut XPM (two kinds) and a GIF cut inside an extension as
#           coin.png: one line naming it, exit code 3 (the time taken is
#           printed); as sun.png the game runs without a sun
#   cwd     started from a folder holding a FIFO named after every relative
#           path the game and its libraries open with sound on (an strace
#           of the game listed them): the menu shows, Escape gives 0
#   proc    /proc masked in a private mount namespace, so the executable is
#           unknown: the game takes its configured data folder, never the
#           ../resources/ beside where it starts (a broken coin.png there
#           would end start-up naming it), and writes nothing there
#   record  the record folder another user's, open to all, holding links
#           to a victim's files: one line, nothing written through them;
#           the record folder read-only with a record of 5 points: the
#           record is shown as from a writable folder
# Usage: hostile_test.sh path/to/fathomdrift [group...]   (default: all)
set -uo pipefail
bin=${1:?usage: hostile_test.sh path/to/fathomdrift [group...]}
shift
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(cut cwd proc record)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
[ -x "$bin" ] || e2e_fail "not an executable: $bin"
e2e_no_stall_pause
highscore_area=200x35+350+5

# A game blocked in an open ignores a first SIGTERM: the end of the test
# kills it outright.
hard_stop() {
    [ -n "$E2E_GAME_PID" ] && kill -KILL "$E2E_GAME_PID" 2>/dev/null
    e2e_cleanup
}

new_layout() {
    local dir
    dir=$(mktemp -d "$E2E_TMP/layout.XXXXXX")
    make_layout "$dir"
    echo "$dir"
}

# The game's own stderr, without what the sound driver and the sanitizers
# add on their own.
own_stderr() {
    grep -Ev '^libpng |^ALSA lib |^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$1"
}

no_sanitizer_report() {
    ! grep -Eq 'Sanitizer|runtime error:' "$@" 2>/dev/null
}

# ------------------------------------------------------------------ cut

# Writes the cut picture $2 to $1.
write_cut() {
    case $2 in
    xpm-one-row)
        printf '/* XPM */\nstatic char *p[] = {\n"10 10 1 1",\n". c #FF0000",\n"..........",' >"$1" ;;
    xpm-last-row)
        printf '/* XPM */\nstatic char *p[] = {\n"4 4 1 1",\n". c #FF0000",\n"....",\n"....",\n"....",\n"..' >"$1" ;;
    gif-extension)
        printf 'GIF89a\x18\x00\x18\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00' >"$1" ;;
    esac
}

group_cut() {
    local kind dir code started took shot sun beside
    for kind in xpm-one-row xpm-last-row gif-extension; do
        dir=$(new_layout)
        rm -f "$dir/resources/coin.png"
        write_cut "$dir/resources/coin.png" "$kind"
        started=$(date +%s%N)
        code=0
        (cd "$dir/build" && SDL_VIDEODRIVER=dummy timeout -s KILL "$E2E_DEADLINE" "$bin" \
            >"$E2E_TMP/out" 2>"$E2E_TMP/err") || code=$?
        took=$(((($(date +%s%N) - started) / 1000000)))
        [ "$code" = 3 ] || e2e_fail "coin.png $kind: exit code $code, not 3: $(cat "$E2E_TMP/err")"
        own_stderr "$E2E_TMP/err" >"$E2E_TMP/own-err"
        [ "$(wc -l <"$E2E_TMP/own-err")" = 1 ] && grep -Fq "../resources/coin.png" "$E2E_TMP/own-err" ||
            e2e_fail "coin.png $kind: not one line naming the file: $(cat "$E2E_TMP/err")"
        e2e_log "ok: coin.png $kind: exit 3 after $took ms"
    done
    for kind in xpm-one-row gif-extension; do
        dir=$(new_layout)
        rm -f "$dir/resources/sun.png"
        write_cut "$dir/resources/sun.png" "$kind"
        start_in "$dir"
        shot=$(screenshot)
        read -r sun beside < <(e2e_pixels "$shot" 1020 90 900 90 | tr '\n' ' ')
        [ "$sun" = "$beside" ] || e2e_fail "sun.png $kind: ($sun) where the sky ($beside) should be"
        quit_game "sun.png $kind"
        no_sanitizer_report "$E2E_TMP/game.err" || e2e_fail "sun.png $kind: $(cat "$E2E_TMP/game.err")"
        e2e_log "ok: sun.png $kind: the game runs without a sun"
    done
}

# ------------------------------------------------------------------ cwd

# Every relative path an strace of the game (sound on, the data folder
# given, the record in a home) showed it or its libraries opening:
# SDL_mixer's Timidity looked for its configuration where the game starts.
relative_paths=(timidity.cfg)

group_cwd() {
    local dir start name
    dir=$(new_layout)
    start="$E2E_TMP/start"
    mkdir -p "$start" "$E2E_TMP/home"
    for name in "${relative_paths[@]}"; do mkfifo "$start/$name"; done
    cd "$start" || exit 1
    # Sound on: SDL's silent driver still opens the mixer.
    HOME="$E2E_TMP/home" FATHOMDRIFT_DATA="$dir/resources" SDL_AUDIODRIVER=dummy e2e_start_game "$bin"
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") ||
        e2e_fail "no window: blocked on a FIFO where it started? $(own_stderr "$E2E_TMP/game.err")"
    e2e_pointer_over "$win"
    wait_panel main_panel "cwd: menu" >/dev/null || exit 1
    ! grep -q '^Sound off' "$E2E_TMP/game.err" || e2e_fail "cwd: the sound did not open: $(cat "$E2E_TMP/game.err")"
    quit_game "started beside FIFOs named ${relative_paths[*]}"
    no_sanitizer_report "$E2E_TMP/game.err" || e2e_fail "cwd: $(cat "$E2E_TMP/game.err")"
}

# ------------------------------------------------------------------ proc

group_proc() {
    if ! unshare -m true 2>/dev/null; then
        e2e_log "SKIP: proc: no private mount namespace here (unshare -m not permitted)"
        return 0
    fi
    local dir code before listing_after
    dir=$(new_layout)
    mkdir -p "$E2E_TMP/home"
    # Taken from ../resources/, this would end start-up naming it.
    rm -f "$dir/resources/coin.png"
    echo 'not a picture' >"$dir/resources/coin.png"
    before=$(cd "$dir" && find . -printf '%y %p\n' | sort)
    cd "$dir/build" || exit 1
    # The sanitizers read their options from /proc/self/environ: a stand-in
    # holds them, and there is still no /proc/self/exe.
    code=0
    HOME="$E2E_TMP/home" SDL_VIDEODRIVER=dummy unshare -m bash -c '
        mount --make-rprivate / 2>/dev/null
        mount -t tmpfs none /proc || exit 97
        mkdir /proc/self && printf "ASAN_OPTIONS=detect_leaks=0\0" >/proc/self/environ
        [ ! -e /proc/self/exe ] || exit 98
        exec timeout -s KILL "$1" "$2"' bash "$E2E_DEADLINE" "$bin" \
        >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
    case $code in
    97 | 98) e2e_log "SKIP: proc: /proc could not be masked ($code)"; return 0 ;;
    esac
    listing_after=$(cd "$dir" && find . -printf '%y %p\n' | sort)
    [ "$listing_after" = "$before" ] || e2e_fail "proc: files written beside the start folder"
    ! grep -q '\.\./resources' "$E2E_TMP/err" "$E2E_TMP/out" ||
        e2e_fail "proc: ../resources/ used: $(cat "$E2E_TMP/err")"
    # The configured folder: absent here, so start-up ends naming it; where
    # it is installed the game ran until the deadline.
    if [ "$code" = 137 ]; then
        e2e_log "proc: the game ran until the deadline (a configured data folder is installed here)"
    else
        e2e_expect_equal "proc: exit code" 3 "$code"
        grep -Eq '^Unable to load picture: /' "$E2E_TMP/err" ||
            e2e_fail "proc: no line naming the configured folder: $(cat "$E2E_TMP/err")"
    fi
    e2e_log "ok: proc: $(own_stderr "$E2E_TMP/err" | grep -v WARNING | tr '\n' ' ')"
}

# ------------------------------------------------------------------ record

# Starts the installed-like game (data folder given) with XDG_DATA_HOME $2
# in layout $1 and waits for the menu.
start_with_data_home() {
    cd "$1/build" || exit 1
    HOME="$E2E_TMP/home" XDG_DATA_HOME="$2" FATHOMDRIFT_DATA="$1/resources" e2e_start_game "$bin"
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    e2e_pointer_over "$win"
    start_shot=$(wait_panel main_panel start) || exit 1
}

record5() { printf '[HIGHSCORE]\ndistance=510\npoints=5\ntime=00:31\n' >"$1"; }

group_record() {
    local dir planted victim shown_control shown
    mkdir -p "$E2E_TMP/home"
    dir=$(new_layout)

    # Planted: another user's folder open to all, with links to a victim.
    planted="$E2E_TMP/planted"
    victim="$E2E_TMP/victim"
    mkdir -p "$planted/fathomdrift" "$victim"
    echo precious >"$victim/file"
    ln -s "$victim/file" "$planted/fathomdrift/highscore.log"
    ln -s "$victim/new" "$planted/fathomdrift/settings.ini"
    chmod 0777 "$planted/fathomdrift"
    chown -h 65534:65534 "$planted/fathomdrift" 2>/dev/null ||
        e2e_log "record: cannot give the folder away (not root); it is only open to all"
    start_with_data_home "$dir" "$planted"
    e2e_key s
    e2e_key s
    quit_game "planted links"
    own_stderr "$E2E_TMP/game.err" | grep -v '^Sound off' >"$E2E_TMP/own-err"
    [ "$(grep -c 'best score will not be kept' "$E2E_TMP/own-err")" = 1 ] ||
        e2e_fail "planted links: not one line refusing the folder: $(cat "$E2E_TMP/game.err")"
    [ "$(cat "$victim/file")" = precious ] || e2e_fail "planted links: the victim's file was replaced"
    [ ! -e "$victim/new" ] || e2e_fail "planted links: a file was made through a link"
    e2e_log "ok: planted links refused: $(cat "$E2E_TMP/own-err")"

    # A writable folder with a record of 5: what the status bar shows.
    mkdir -p "$E2E_TMP/writable/fathomdrift"
    chmod 0700 "$E2E_TMP/writable/fathomdrift"
    record5 "$E2E_TMP/writable/fathomdrift/highscore.log"
    start_with_data_home "$dir" "$E2E_TMP/writable"
    shown_control=$(region "$start_shot" $highscore_area)
    quit_game "writable record folder"

    if ! unshare -m true 2>/dev/null; then
        e2e_log "SKIP: read-only record folder: no private mount namespace here"
        return 0
    fi
    mkdir -p "$E2E_TMP/readonly/fathomdrift"
    chmod 0700 "$E2E_TMP/readonly/fathomdrift"
    record5 "$E2E_TMP/readonly/fathomdrift/highscore.log"
    cd "$dir/build" || exit 1
    # A read-only bind mount: mode 555 would not stop root.
    HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/readonly" FATHOMDRIFT_DATA="$dir/resources" \
        LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        SDL_VIDEODRIVER=x11 unshare -m bash -c '
            mount --make-rprivate / 2>/dev/null
            mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 97
            exec "$2"' bash "$E2E_TMP/readonly/fathomdrift" "$bin" \
        >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    e2e_pointer_over "$win"
    start_shot=$(wait_panel main_panel "read-only start") || exit 1
    shown=$(region "$start_shot" $highscore_area)
    [ "$shown" = "$shown_control" ] || e2e_fail "read-only record folder: the record of 5 is not shown"
    quit_game "read-only record folder"
    grep -q 'best score will not be kept: .* is not writable' "$E2E_TMP/game.err" ||
        e2e_fail "read-only record folder: no line saying the score is not kept: $(cat "$E2E_TMP/game.err")"
    no_sanitizer_report "$E2E_TMP/game.err" || e2e_fail "read-only: $(cat "$E2E_TMP/game.err")"
    e2e_log "ok: read-only record folder shows the record"
}

e2e_start_xvfb
trap hard_stop EXIT
for group in "${groups[@]}"; do
    e2e_log "group $group"
    "group_$group"
done
e2e_log "PASS: ${groups[*]}"
