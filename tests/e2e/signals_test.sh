#!/usr/bin/env bash
# The real binary against the ways a run can be cut short, each part in an X
# server of its own:
#   hangup  SIGHUP, then SIGUSR1, mid-run with a record on show: the game
#           ends in order (exit 129, 138) and the record is on disk.
#   quit    SIGQUIT (Ctrl+\) 20 times, in the menu and mid-run: every time
#           the game ends in order (exit 131); a hang is caught by a
#           generous deadline. quit:I/N runs the tries whose number is I
#           modulo N (the same tries and moments as in the whole part), so N
#           X servers can share them.
#   xserver the X server killed mid-run with a record on show: the game
#           keeps the record and ends (exit 1) with one line.
#   xerror  other X errors: the window made 16384 px wide mid-run (held
#           within what SDL can make: the game plays on, Escape keeps the
#           record), its shared-memory images detached by another client
#           (every drawing fails: one line, then the game ends in order with
#           the record kept), and a work area of 20000 x 15000 announced on
#           a smaller screen (the window opens within the screen).
#   pipe    standard error a pipe whose reader has gone, and a save that
#           fails and says so: the game plays on and Escape gives 0.
#   lock    S pressed five times during a run while another program holds
#           the record folder's lock for 10 s: the run goes on drawing and
#           never pauses; the setting lands once the lock is free.
#   fifo    a FIFO as a picture or the font (start-up ends with exit 3 and
#           its line) and a sound (the game runs, one line): nothing waits
#           on the FIFO.
set -uo pipefail
bin=${1:?usage: signals_test.sh path/to/fathomdrift hangup|quit[:I/N]|xserver|xerror|pipe|lock|fifo}
part=${2:?which part}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_split_share "$part"
part=$e2e_share_name
[ "$e2e_share" = 1/1 ] || [ "$part" = quit ] || e2e_fail "$part has no shares"

highscore_area=200x35+350+5

log_value() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }

# Plays a run in layout $1 until the status bar shows a record while nothing
# is logged yet (no pause, no end); leaves the game running with Right and
# Up held. A run that ends first is left and begun afresh (five tries).
record_on_show() {
    local layout=$1 what=$2 attempt menu_shot shot tries log="$1/resources/highscore.log"
    for attempt in 1 2 3 4 5; do
        rm -f "$log"*
        start_in "$layout"
        menu_shot=$(screenshot menu)
        e2e_key p
        sleep 0.3
        # Full speed near the surface, over the moored mines and ahead of
        # the torpedo; about five seconds pass 100 m: one point.
        e2e_key_down Right Up
        for tries in 1 2 3 4 5 6; do
            sleep $((tries == 1 ? 5 : 2))
            [ -e "$log" ] && break
            shot=$(screenshot play)
            if [ "$(region "$shot" $highscore_area)" != "$(region "$menu_shot" $highscore_area)" ]; then
                # Looked at again after the look: the run may have ended between.
                [ -e "$log" ] && break
                e2e_log "ok: $what: a record on show, nothing logged yet"
                return 0
            fi
        done
        e2e_log "$what: try $attempt ended without a record on show; again"
        e2e_key_up Right Up
        quit_game "$what, try $attempt"
    done
    e2e_fail "$what: five runs ended before a record showed"
}

# The game ended by itself with code $2 and the log holds a record.
expect_record() {
    local layout=$1 expected=$2 code=$3 what=$4 log="$1/resources/highscore.log" points
    e2e_expect_equal "$what: exit code" "$expected" "$code"
    [ -s "$log" ] || e2e_fail "$what: no highscore log on disk"
    [ "$(head -n 1 "$log")" = "[HIGHSCORE]" ] || e2e_fail "$what: the log has no header"
    points=$(log_value "$log" points)
    [ "${points:-0}" -ge 1 ] || e2e_fail "$what: the log holds points '$points'"
    e2e_log "ok: $what: logged points=$points distance=$(log_value "$log" distance)"
}

part_hangup() {
    local layout number name code
    for name in HUP USR1; do
        layout="$E2E_TMP/$name"
        make_layout "$layout"
        record_on_show "$layout" "SIG$name"
        kill -s "$name" "$E2E_GAME_PID"
        e2e_wait_exit 30
        code=$?
        e2e_key_up Right Up
        number=$(kill -l "$name")
        expect_record "$layout" $((128 + number)) "$code" "SIG$name mid-run"
    done
}

part_quit() {
    local layout="$E2E_TMP/quit" i code
    make_layout "$layout"
    RANDOM=${FATHOMDRIFT_SIGNAL_SEED:-20261214}
    local delays=()
    for i in $(seq 1 20); do delays[i]="0.$((RANDOM % 9 + 1))"; done
    for i in $(seq 1 20); do
        e2e_in_share "$i" || continue
        # A job a script puts in the background ignores SIGQUIT (and the
        # game leaves a signal ignored at start alone), so the game gets it
        # at its default, as from a terminal or a menu.
        cd "$layout/build" || e2e_fail "no layout"
        SDL_VIDEODRIVER=x11 LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
            env --default-signal=QUIT "$bin" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
        E2E_GAME_PID=$!
        win=$(e2e_find_window Fathomdrift 30) || exit 1
        e2e_pointer_over "$win"
        sleep 1
        # Every other try mid-run, with the window updating all the time.
        if [ $((i % 2)) = 0 ]; then
            e2e_key p
            e2e_key_down Right
        fi
        sleep "${delays[i]}"
        kill -s QUIT "$E2E_GAME_PID"
        # A hang is what this looks for; a loaded machine gets long enough.
        e2e_wait_exit 60
        code=$?
        e2e_key_up Right
        [ "$code" != 124 ] || e2e_fail "SIGQUIT, try $i: the game did not end within 60 s"
        e2e_expect_equal "SIGQUIT, try $i: exit code" 131 "$code"
    done
}

part_xserver() {
    local layout="$E2E_TMP/xserver" code
    make_layout "$layout"
    record_on_show "$layout" "X server killed"
    kill -KILL "$E2E_XVFB_PID"
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_wait_exit 30
    code=$?
    expect_record "$layout" 1 "$code" "X server killed mid-run"
    grep -qx "Lost the connection to the X server; the game ends." "$E2E_TMP/game.err" ||
        e2e_fail "X server killed: no line saying so: $(cat "$E2E_TMP/game.err")"
    grep -q "X connection to .* broken" "$E2E_TMP/game.err" &&
        e2e_fail "X server killed: Xlib's own handler ended the game"
    e2e_log "ok: X server killed: one line, the record kept"
}

part_xerror() {
    local layout="$E2E_TMP/xerror" code before width
    # A pass at 16384 px on a loaded machine (a sanitizer build beside many
    # tests) can take over a second: the stall pause would then hold the
    # run, and the screen still, for P.
    e2e_no_stall_pause
    cc -O1 -o "$E2E_TMP/x_client" "$here/x_client.c" -lXext -lX11 || e2e_fail "cannot build the X client"
    make_layout "$layout"
    record_on_show "$layout" "window 16384 px wide"
    # Drawn at that size: the window's left shows the bars around the
    # playfield, which lies in its middle.
    wide_drawn() {
        e2e_game_running || e2e_fail "window 16384 px wide: the game ended: $(cat "$E2E_TMP/game.err")"
        xdotool windowsize "$win" 16384 750
        [ "$(e2e_window_geometry "$win" | cut -d" " -f3)" = 16384 ] &&
            [ "$(e2e_pixel "$(screenshot wide)" 10 70)" = 0B1A2A ]
    }
    e2e_wait_until "$E2E_DEADLINE" wide_drawn || e2e_fail "window 16384 px wide: not drawn so"
    # Back at the playfield's size, still playing: the screen goes on changing.
    xdotool windowsize "$win" 1100 750
    narrow_drawn() {
        e2e_game_running || e2e_fail "window 16384 px wide: the game ended: $(cat "$E2E_TMP/game.err")"
        [ "$(e2e_pixel "$(screenshot back)" 10 70)" != 0B1A2A ]
    }
    e2e_wait_until "$E2E_DEADLINE" narrow_drawn || e2e_fail "window 16384 px wide: not drawn back"
    before=$(region "$(screenshot back)" 1100x750+0+0)
    changed() {
        e2e_game_running || e2e_fail "window 16384 px wide: the game ended: $(cat "$E2E_TMP/game.err")"
        [ "$(region "$(screenshot back)" 1100x750+0+0)" != "$before" ]
    }
    e2e_wait_until "$E2E_DEADLINE" changed || e2e_fail "window 16384 px wide: the screen stands still"
    e2e_key_up Right Up
    e2e_key Escape
    e2e_wait_exit "$E2E_DEADLINE"
    code=$?
    expect_record "$layout" 0 "$code" "window 16384 px wide"
    grep -q "X Error of failed request" "$E2E_TMP/game.err" &&
        e2e_fail "window 16384 px wide: an X error: $(cat "$E2E_TMP/game.err")"

    layout="$E2E_TMP/unshared"
    make_layout "$layout"
    record_on_show "$layout" "images detached"
    "$E2E_TMP/x_client" unshare "$win" >/dev/null || e2e_fail "the X client failed"
    e2e_wait_exit "$E2E_DEADLINE"
    code=$?
    e2e_key_up Right Up
    expect_record "$layout" 0 "$code" "images detached"
    [ "$(grep -c "^X error .*; the game goes on\.$" "$E2E_TMP/game.err")" = 1 ] ||
        e2e_fail "images detached: not one line on the first error: $(cat "$E2E_TMP/game.err")"
    grep -qx "X errors go on; the game ends." "$E2E_TMP/game.err" ||
        e2e_fail "images detached: no line on ending: $(cat "$E2E_TMP/game.err")"
    grep -q "X Error of failed request" "$E2E_TMP/game.err" &&
        e2e_fail "images detached: Xlib's own handler ended the game"

    layout="$E2E_TMP/workarea"
    make_layout "$layout"
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,0,20000,15000 ||
        e2e_fail "cannot set the work area"
    start_in "$layout"
    width=$(e2e_window_geometry "$win" | cut -d" " -f3)
    # Held within the screen (1280 px wide) the work area claims to exceed.
    [ "$width" -le 1280 ] || e2e_fail "work area 20000 x 15000: a window $width px wide"
    quit_game "work area 20000 x 15000"
    xprop -root -remove _NET_WORKAREA
    e2e_log "ok: X errors: the record kept each time"
}

part_pipe() {
    local layout="$E2E_TMP/pipe" reader code
    make_layout "$layout"
    # The setting cannot be saved there: every S says so on stderr.
    mkdir "$layout/resources/settings.ini"
    mkfifo "$E2E_TMP/stderr"
    cat "$E2E_TMP/stderr" >/dev/null &
    reader=$!
    cd "$layout/build" || e2e_fail "no layout"
    SDL_VIDEODRIVER=x11 LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$bin" >"$E2E_TMP/game.out" 2>"$E2E_TMP/stderr" &
    E2E_GAME_PID=$!
    win=$(e2e_find_window Fathomdrift 30) || exit 1
    e2e_pointer_over "$win"
    sleep 1
    kill "$reader"
    wait "$reader" 2>/dev/null
    e2e_key p
    sleep 0.5
    e2e_key s s
    sleep 1
    e2e_game_running || { e2e_wait_exit 1; e2e_fail "stderr closed: the game ended ($?) at a line on stderr"; }
    e2e_key p
    shot=$(screenshot paused)
    paused_panel "$shot" || e2e_fail "stderr closed: the game does not answer P"
    e2e_log "ok: stderr closed: the game plays on after its lines"
    quit_game "stderr closed"
}

part_lock() {
    local layout="$E2E_TMP/lock" holder first second
    make_layout "$layout"
    start_in "$layout"
    e2e_key p
    e2e_key_down Right Up
    sleep 1
    flock "$layout/resources" sleep 10 &
    holder=$!
    # flock starts its command once it holds the lock.
    local started=$SECONDS
    until pgrep -P "$holder" >/dev/null; do
        [ $((SECONDS - started)) -lt 30 ] || e2e_fail "lock: flock did not take the lock"
        sleep 0.05
    done
    sleep 0.2
    e2e_key s s s s s
    # Looked at while the lock is surely still held (screenshots may take
    # seconds on a loaded machine).
    sleep 0.5
    [ -e "$layout/resources/settings.ini" ] && e2e_fail "lock held: the setting was written under another's lock"
    kill -0 "$holder" 2>/dev/null || e2e_log "lock: the holder ended before the look; the look proves little"
    first=$(screenshot after-s)
    sleep 0.5
    second=$(screenshot later)
    e2e_key_up Right Up
    paused_panel "$first" && e2e_fail "lock held: the run paused after S"
    paused_panel "$second" && e2e_fail "lock held: the run paused after S"
    [ "$(region "$first" 1100x750+0+0)" != "$(region "$second" 1100x750+0+0)" ] ||
        e2e_fail "lock held: the screen stood still after S"
    e2e_log "ok: lock held: S five times, the run went on drawing and did not pause"
    wait "$holder"
    local waited=0
    until [ "$(cat "$layout/resources/settings.ini" 2>/dev/null)" = "sound=off" ]; do
        [ "$waited" -lt 300 ] || e2e_fail "lock freed: the setting did not land"
        sleep 0.1
        waited=$((waited + 1))
    done
    e2e_log "ok: lock freed: the setting landed (sound=off)"
    quit_game "lock"
}

# Waits up to 30 s for the line $1 in file $2.
wait_for_line() {
    local waited=0
    until grep -qxF "$1" "$2"; do
        [ "$waited" -lt 300 ] || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}

# Waits up to 30 s for the game to show its window or end; prints "window"
# or "ended".
window_or_end() {
    local waited=0
    while [ "$waited" -lt 300 ]; do
        xdotool search --name "^Fathomdrift\$" >/dev/null 2>&1 && { echo window; return; }
        e2e_game_running || { echo ended; return; }
        sleep 0.1
        waited=$((waited + 1))
    done
    echo neither
}

part_fifo() {
    local layout what code f
    # A picture: start-up ends with the picture's line and exit 3.
    layout="$E2E_TMP/fifo-picture"
    make_layout "$layout"
    rm "$layout/resources/sub.png" && mkfifo "$layout/resources/sub.png"
    cd "$layout/build" || e2e_fail "no layout"
    e2e_start_game "$bin"
    e2e_wait_exit 30
    code=$?
    e2e_expect_equal "FIFO as sub.png: exit code" 3 "$code"
    grep -qx "Unable to load picture: ../resources/sub.png" "$E2E_TMP/game.err" ||
        e2e_fail "FIFO as sub.png: no line naming it: $(cat "$E2E_TMP/game.err")"

    # A sound: the game runs without it, one line naming it.
    layout="$E2E_TMP/fifo-sound"
    make_layout "$layout"
    rm "$layout/resources/sounds" && mkdir "$layout/resources/sounds"
    for f in "$repo"/resources/sounds/*; do ln -s "$f" "$layout/resources/sounds/"; done
    rm "$layout/resources/sounds/coin.wav" && mkfifo "$layout/resources/sounds/coin.wav"
    cd "$layout/build" || e2e_fail "no layout"
    e2e_start_game "$bin"
    what=$(window_or_end)
    e2e_expect_equal "FIFO as coin.wav: start-up" window "$what"
    # The sounds load once the window is up.
    wait_for_line "Sound files failed to load: ../resources/sounds/coin.wav" "$E2E_TMP/game.err" ||
        e2e_fail "FIFO as coin.wav: no line naming it: $(cat "$E2E_TMP/game.err")"
    win=$(e2e_find_window Fathomdrift 5)
    e2e_pointer_over "$win"
    quit_game "FIFO as coin.wav"

    # The font: start-up ends as for a missing font, with its line and exit 3.
    layout="$E2E_TMP/fifo-font"
    make_layout "$layout"
    rm "$layout/resources/NotoSans-Regular.ttf" && mkfifo "$layout/resources/NotoSans-Regular.ttf"
    cd "$layout/build" || e2e_fail "no layout"
    e2e_start_game "$bin"
    e2e_wait_exit 60
    code=$?
    e2e_expect_equal "FIFO as the font: exit code" 3 "$code"
    grep -qx "Unable to load font: ../resources/NotoSans-Regular.ttf" "$E2E_TMP/game.err" ||
        e2e_fail "FIFO as the font: no line naming it: $(cat "$E2E_TMP/game.err")"
}

e2e_start_xvfb
case $part in
hangup | quit | xserver | xerror | pipe | lock | fifo) "part_$part" ;;
*) e2e_fail "no such part: $part" ;;
esac
echo "e2e: signals test ($part, share $e2e_share) passed"
