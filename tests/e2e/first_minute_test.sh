#!/usr/bin/env bash
# The additions on the real binary with real keys: a run shows a prompt in
# the playfield and the torpedo's marker at the left edge, the
# pause panel's R restarts a run and M goes to the menu, a crash ends on the
# game-over panel; with classic=on in settings.ini none of it shows and R
# and M do nothing while paused. With FIRSTMIN_SHOTS=<folder> the prompt, the
# warning and the pause panel are saved there as PNG.
# Usage: first_minute_test.sh path/to/fathomdrift
set -uo pipefail
bin=${1:?usage: first_minute_test.sh path/to/fathomdrift}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# This script plays with the additions; Classic comes from settings.ini.
export FATHOMDRIFT_CLASSIC=0
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_no_stall_pause

accent=F2C14E                       # the prompt band's lower line
marker_colours="FF3B2F FFD0C8 FFB02E" # the torpedo's marker: threat, ping, flare

save_shot() {
    [ -n "${FIRSTMIN_SHOTS:-}" ] || return 0
    mkdir -p "$FIRSTMIN_SHOTS"
    convert "$1" -crop 1100x750+0+0 +repage "$FIRSTMIN_SHOTS/$2" && e2e_log "saved $2"
}

# A prompt shows: its band's accent line across the middle of its rows.
prompt_shown() {
    local colours c
    mapfile -t colours < <(e2e_pixels "$1" 550 90 550 91 550 92 550 93 550 94 550 95 550 96 550 97)
    for c in "${colours[@]}"; do [ "$c" = $accent ] && return 0; done
    return 1
}

# The torpedo's marker shows somewhere down the left edge.
marker_shown() {
    local coords=() y colours c
    for ((y = 44; y < 745; y += 6)); do coords+=(12 "$y"); done
    mapfile -t colours < <(e2e_pixels "$1" "${coords[@]}")
    for c in "${colours[@]}"; do
        case " $marker_colours " in *" $c "*) return 0 ;; esac
    done
    return 1
}
prompt_and_marker() { prompt_shown "$1" && marker_shown "$1"; }

e2e_start_xvfb

# --- With the additions. The prompts on every run (prompts.always=on), so
# that the runs a busy machine may need here all show them.
layout="$E2E_TMP/game"
make_layout "$layout"
printf 'prompts.always=on\n' >"$layout/resources/settings.ini"
start_in "$layout"
e2e_key p
shot=$(wait_panel prompt_shown "a prompt at a run's start") || exit 1
e2e_log "ok: a prompt shows"
save_shot "$shot" e2e-prompt.png
# The marker shows from the torpedo's making until it is in view, a second
# or more; a run the torpedo ends first is restarted, a few times at most.
seen=""
for try in 1 2 3 4 5; do
    shot=$(shot_until marker_shown "marker" 12) && { seen=1; break; }
    crashed_panel "$shot" || shot=$(wait_panel crashed_panel "the run's end") || exit 1
    e2e_log "the torpedo came before a screenshot saw its marker (try $try); restarting"
    e2e_key r
done
[ -n "$seen" ] || e2e_fail "no screenshot showed the torpedo's marker in 5 runs"
e2e_log "ok: the torpedo's marker shows at the left edge"
save_shot "$shot" e2e-warning.png

# P pauses the run under way; one the torpedo ended first is restarted.
pause_a_run() {
    local try shot
    for try in 1 2 3; do
        e2e_key f p
        shot=$(wait_panel paused_or_crashed "$1") || exit 1
        paused_panel "$shot" && { echo "$shot"; return 0; }
        e2e_key r
    done
    e2e_fail "$1: every run ended before its pause"
}
shot=$(pause_a_run "paused") || exit 1
save_shot "$shot" e2e-paused-restart-menu.png
e2e_key r
shot=$(wait_panel no_paused_panel "R restarts a paused run") || exit 1
main_panel "$shot" && e2e_fail "R went to the menu"
e2e_log "ok: R restarts a paused run"
pause_a_run "paused again" >/dev/null || exit 1
e2e_key m
wait_panel main_panel "M goes to the menu from a paused run" >/dev/null || exit 1
e2e_log "ok: M leaves a paused run for the menu"
e2e_key p
dive_until_crash "a dive with the additions" >/dev/null
e2e_log "ok: a crash ends on the game-over panel"
quit_game "with the additions"

# --- Classic from settings.ini: no prompt, no marker, the pause as ever.
classic="$E2E_TMP/classic"
make_layout "$classic"
printf 'classic=on\n' >"$classic/resources/settings.ini"
start_in "$classic"
e2e_key p
wait_panel no_main_panel "Classic: a run" >/dev/null || exit 1
# The torpedo comes within seconds: in Classic nothing marks it.
until=$((SECONDS + 8))
while [ "$SECONDS" -lt "$until" ]; do
    shot=$(screenshot classic)
    prompt_shown "$shot" && e2e_fail "Classic: a prompt shows"
    marker_shown "$shot" && e2e_fail "Classic: the torpedo's marker shows"
    crashed_panel "$shot" && break
done
e2e_log "ok: Classic shows no prompt and no marker"
crashed_panel "$shot" && e2e_key r
pause_a_run "Classic: paused" >/dev/null || exit 1
# R and M do nothing here; P still resumes.
e2e_key r m p
shot=$(wait_panel no_paused_panel "Classic: P resumes") || exit 1
main_panel "$shot" && e2e_fail "Classic: M left the paused run"
e2e_log "ok: Classic's pause answers only P"
quit_game "Classic"
echo "e2e: first minute test passed"
