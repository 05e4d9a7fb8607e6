#!/usr/bin/env bash
# The record survives the window being closed mid-run, and a run pauses when
# the window loses the keyboard focus; the real binary with real X events.
#
# 1. A run plays on until the status bar shows a record (nothing is logged
#    yet: no pause, no end), then another client destroys the window
#    (xdotool windowclose). The game must end in order with the record on
#    disk, and show it when started again.
# 2. The same with the close request a window manager sends
#    (WM_DELETE_WINDOW).
# 3. During a run a second X client takes the keyboard focus: the Paused
#    panel shows and the world stands still. The game is focused again and
#    P goes on with the run.
set -uo pipefail
bin=${1:?usage: attention_test.sh path/to/fathomdrift [close[:I/N]|focus]}
# Each part in an X server of its own, so that one's windows and focus
# history cannot colour the other's; close:1/2 and close:2/2 are its two
# cases (1 and 2 above) apart.
part=${2:-all}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_no_stall_pause
e2e_split_share "$part"
part=$e2e_share_name
[ "$e2e_share" = 1/1 ] || [ "$part" = close ] || e2e_fail "$part has no shares"

highscore_area=200x35+350+5


log_value() { sed -n "s/^$2=//p" "$1" | tr -d '\r'; }


# Starts a fresh game without a log and plays until the status bar shows a
# record while the run goes on; leaves the game running in $win. A run that
# ends first has logged its record already, so the game is left and the try
# begins afresh. Returns 1 when five tries found no record.
play_to_a_record() {
    local layout=$1 attempt menu_shot shot until
    for attempt in 1 2 3 4 5; do
        rm -f "$layout/resources/highscore.log"*
        start_in "$layout"
        menu_shot=$start_shot
        e2e_key p
        # Full speed near the surface, over the moored mines and ahead of
        # the torpedo, held until the window is closed or the run ends.
        e2e_key_down Right Up
        # About five seconds to the right pass 100 m: one point.
        until=$((SECONDS + E2E_DEADLINE))
        while [ "$SECONDS" -lt "$until" ]; do
            sleep 0.5
            shot=$(screenshot play)
            crashed_panel "$shot" && break
            paused_panel "$shot" && e2e_fail "$2: paused during the run"
            if [ "$(region "$shot" $highscore_area)" != "$(region "$menu_shot" $highscore_area)" ]; then
                e2e_log "ok: $2: the status bar shows a record"
                return 0
            fi
        done
        e2e_log "$2: try $attempt ended without a record on show; starting again"
        e2e_key_up Right Up
        quit_game "$2, try $attempt"
    done
    return 1
}

# Plays to a record, then closes the window with the command given (the
# window's id appended) while the run still goes on: the last look before
# the close must show no panel, and no log may exist yet. The game is to
# end by itself; its exit code is left in $close_code.
close_mid_run() {
    local layout=$1 what=$2 attempt shot log="$1/resources/highscore.log"
    shift 2
    for attempt in 1 2 3 4 5; do
        play_to_a_record "$layout" "$what" || e2e_fail "$what: five runs ended before a record showed"
        # Looked at only after the close, so that the run cannot end unseen
        # between the look and the close.
        shot=$(screenshot before-close)
        if [ -e "$log" ]; then
            # The run ended (or paused) meanwhile and logged its record: the
            # close would prove nothing, so try again. (The panel itself is
            # not checked here: a moored mine's chain can hide its frame.)
            e2e_log "$what: the run logged its record before the close; again"
            e2e_key_up Right Up
            quit_game "$what, ended run"
            continue
        fi
        "$@" "$win" || e2e_fail "$what: '$*' failed"
        e2e_wait_exit "$E2E_DEADLINE"
        close_code=$?
        e2e_key_up Right Up
        if crashed_panel "$shot"; then
            e2e_log "$what: the run ended just before the close; again"
            continue
        fi
        paused_panel "$shot" && e2e_fail "$what: paused during the run"
        record_shot=$shot
        e2e_log "ok: $what: closed mid-run with a record on show, nothing logged before"
        return 0
    done
    e2e_fail "$what: five runs ended just before the close"
}

# The game has ended by itself with code 0 and left a record in the log;
# started again it shows a highscore other than the 0 of a fresh start.
expect_record_kept() {
    local layout=$1 what=$2 log="$1/resources/highscore.log" shot points
    e2e_expect_equal "$what: exit code" 0 "$close_code"
    [ -s "$log" ] || e2e_fail "$what: no highscore log on disk"
    [ "$(head -n 1 "$log")" = "[HIGHSCORE]" ] || e2e_fail "$what: the log has no header"
    points=$(log_value "$log" points)
    [ "${points:-0}" -ge 1 ] || e2e_fail "$what: the log holds points '$points'"
    [ "$(log_value "$log" distance)" -ge 100 ] || e2e_fail "$what: the log holds no distance"
    e2e_log "ok: $what: logged points=$points distance=$(log_value "$log" distance)"
    grep -q "X Error" "$E2E_TMP/game.err" && e2e_fail "$what: the game met an X error"

    cp "$log" "$E2E_TMP/log-before-start"
    start_in "$layout"
    shot=$(screenshot restarted)
    main_panel "$shot" || e2e_fail "$what: main panel not seen at the next start"
    [ "$(region "$shot" $highscore_area)" != "$(region "$fresh_menu" $highscore_area)" ] ||
        e2e_fail "$what: the next start shows a highscore of 0"
    # The run may have scored once more between the last look and the close.
    [ "$points" -gt 1 ] || [ "$(region "$shot" $highscore_area)" = "$(region "$record_shot" $highscore_area)" ] ||
        e2e_fail "$what: the next start does not show the record seen in the run"
    cmp -s "$log" "$E2E_TMP/log-before-start" || e2e_fail "$what: the start changed the log"
    e2e_log "ok: $what: the next start shows the logged highscore"
    quit_game "$what, next start"
}

e2e_start_xvfb
cc -O1 -o "$E2E_TMP/x_client" "$here/x_client.c" -lXext -lX11 || e2e_fail "cannot build the X client"

# The highscore area of a start without a log (0).
fresh="$E2E_TMP/fresh"
make_layout "$fresh"
start_in "$fresh"
fresh_menu=$start_shot
quit_game "fresh start"

if [ "$part" != focus ]; then
# --- 1. The window destroyed by another client.
if e2e_in_share 1; then
destroyed="$E2E_TMP/destroyed"
make_layout "$destroyed"
close_mid_run "$destroyed" "destroyed window" xdotool windowclose
expect_record_kept "$destroyed" "destroyed window"
fi

# --- 2. The close request of a window manager.
if e2e_in_share 2; then
closed="$E2E_TMP/closed"
make_layout "$closed"
close_mid_run "$closed" "close request" "$E2E_TMP/x_client" close
expect_record_kept "$closed" "close request"
fi

fi

if [ "$part" != close ]; then
# --- 3. The keyboard focus taken by another window during a run.
# The run is steered right and up, away from the torpedo, until the focus is
# taken; a run that still ends first is tried again.
for attempt in 1 2 3 4 5; do
    start_in "$fresh"
    # SDL only reports a loss of a focus it has seen arrive; a window mapped
    # under a pointer that never moves may not have.
    xdotool windowfocus --sync "$win" || e2e_fail "focus: cannot focus the game"
    e2e_key p
    e2e_key_down Right Up
    sleep 1.5
    shot=$(screenshot focused-run)
    paused_panel "$shot" && e2e_fail "focus: paused before the focus was taken"
    # Away from the game's window, so that it hides nothing of it.
    coproc thief { exec "$E2E_TMP/x_client" focus 1180 900 60; }
    thief_pid=$thief_PID
    read -r -t "$E2E_DEADLINE" answer <&"${thief[0]}" || answer=""
    [ "$answer" = focused ] || e2e_fail "focus: the second client did not take the focus"
    e2e_key_up Right Up
    shot=$(shot_until paused_panel focus-lost)
    paused_panel "$shot" && break
    # Most likely the torpedo ended the run first (its panel's frame may be
    # hidden in part, so it is not required to be recognised).
    e2e_log "focus: no paused panel, the run may have ended first; again"
    kill "$thief_pid" 2>/dev/null
    wait "$thief_pid" 2>/dev/null
    xdotool windowfocus --sync "$win"
    quit_game "focus, try $attempt"
done
paused_panel "$shot" || e2e_fail "focus: five runs ended before the focus was taken"
sleep 1
again=$(screenshot still-paused)
[ "$(region "$shot" 1100x750+0+0)" = "$(region "$again" 1100x750+0+0)" ] ||
    e2e_fail "focus: the screen changed while paused"
e2e_log "ok: focus lost: paused panel, nothing moves"

kill "$thief_pid" 2>/dev/null
wait "$thief_pid" 2>/dev/null
xdotool windowfocus --sync "$win" || e2e_fail "focus: cannot focus the game again"
sleep 0.7
shot=$(screenshot focus-back)
paused_panel "$shot" || e2e_fail "focus: the run resumed by itself"
e2e_log "ok: focus back: still paused"
e2e_key p
shot=$(wait_panel no_paused_panel resumed) || exit 1
# The run goes on: the scene moves, or (on a machine slow to take the shots)
# the run has ended meanwhile, which only a running run can.
moved_since_resume() {
    crashed_panel "$1" || [ "$(region "$shot" 1100x750+0+0)" != "$(region "$1" 1100x750+0+0)" ]
}
moved_since_resume "$shot" || shot_until moved_since_resume resumed-later >/dev/null ||
    e2e_fail "focus: the screen stands still after P"
e2e_log "ok: P goes on with the run"
quit_game "focus"
fi

echo "e2e: attention test passed"
