#!/usr/bin/env bash
# Run files on the real binary: a run into the sea floor leaves a run file
# in runs/ beside the record, and so does a daily dive started by D;
# so does a run left from the pause by M; `--verify` (headless, no display)
# confirms each with the run's figures;
# the same file altered is found to differ, and a file that is no run is
# refused; the records panel shows from the menu.
set -uo pipefail
bin=${1:?usage: runs_test.sh path/to/fathomdrift}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# D and the records panel are additions, off in Classic.
export FATHOMDRIFT_CLASSIC=0
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_no_stall_pause

e2e_start_xvfb
layout="$E2E_TMP/runs"
make_layout "$layout"
runs="$layout/resources/runs"

start_in "$layout"
e2e_key p
dive_until_crash "dive" >/dev/null
e2e_wait_until "$E2E_DEADLINE" sh -c "ls '$runs'/*-free-*.fdrun >/dev/null 2>&1" ||
    e2e_fail "no run file in $runs after the crash"
file=$(ls "$runs"/*.fdrun | tail -n 1)
grep -qx 'cause=crashed' "$file" || e2e_fail "the run file does not say it crashed: $(head -n 14 "$file")"
e2e_log "ok: the crash left $(basename "$file") ($(stat -c %s "$file") bytes)"

# Back to the menu; D starts today's daily dive.
e2e_key m
wait_panel main_panel menu-again >/dev/null || exit 1
e2e_key d
wait_panel no_main_panel daily >/dev/null || exit 1
dive_until_crash "daily dive" >/dev/null
e2e_wait_until "$E2E_DEADLINE" sh -c "ls '$runs'/*-daily-*.fdrun >/dev/null 2>&1" ||
    e2e_fail "no daily run file in $runs after the dive"
daily=$(ls "$runs"/*-daily-*.fdrun | tail -n 1)
today=$(date -u +%Y-%m-%d)
grep -qx 'mode=daily' "$daily" && grep -qx "date=$today" "$daily" ||
    e2e_fail "the daily run file is not today's dive: $(head -n 8 "$daily")"
grep -q "^$today=" "$layout/resources/daily.log" 2>/dev/null ||
    grep -qx 'points=0' "$daily" || e2e_fail "the day's best is not kept in daily.log"
e2e_log "ok: D dived; $(basename "$daily") kept"

# The records panel, from the menu: B shows it, B goes back.
e2e_key m
wait_panel main_panel menu-after-dive >/dev/null || exit 1
e2e_key b
wait_panel help_panel records >/dev/null || exit 1
e2e_key b
wait_panel main_panel menu-after-records >/dev/null || exit 1
grep -qx 'runs=2' "$layout/resources/stats.log" || e2e_fail "stats.log does not count the two runs"
e2e_log "ok: the records panel shows; stats.log counts the two runs"

# A run left from the pause by M (the pause's exits, an addition): kept as
# cause=menu with exits=1, confirmed by --verify below. A run that ends
# before its pause is restarted.
e2e_key p
for try in 1 2 3; do
    e2e_key f p
    shot=$(wait_panel paused_or_crashed "paused") || exit 1
    paused_panel "$shot" && break
    e2e_key r
done
paused_panel "$shot" || e2e_fail "every run ended before its pause"
e2e_key m
wait_panel main_panel "M from the pause" >/dev/null || exit 1
left_file() { grep -lx 'cause=menu' "$runs"/*.fdrun 2>/dev/null | tail -n 1; }
e2e_wait_until "$E2E_DEADLINE" sh -c "grep -qlx 'cause=menu' '$runs'/*.fdrun 2>/dev/null" ||
    e2e_fail "no run file with cause=menu after M from the pause"
left=$(left_file)
grep -qx 'exits=1' "$left" || e2e_fail "the run left by M does not say exits=1: $(head -n 15 "$left")"
e2e_log "ok: M from the pause left $(basename "$left")"
quit_game "after the runs"

# Headless: no display at all.
verify() { (cd "$layout/build" && DISPLAY= "$bin" --verify "$1" >"$E2E_TMP/verify.out" 2>"$E2E_TMP/verify.err"); }
verify "$daily"
e2e_expect_equal "--verify of the daily run file: exit code" 0 $?
verify "$left"
e2e_expect_equal "--verify of the run left by M: exit code" 0 $?
grep -qx 'cause=menu' "$E2E_TMP/verify.out" ||
    e2e_fail "--verify of the run left by M: $(cat "$E2E_TMP/verify.out" "$E2E_TMP/verify.err")"
verify "$file"
code=$?
e2e_expect_equal "--verify of the run file: exit code" 0 "$code"
for key in distance points time cause; do
    e2e_expect_equal "--verify: $key" "$(sed -n "s/^$key=//p" "$file")" \
        "$(sed -n "s/^$key=//p" "$E2E_TMP/verify.out")"
done
e2e_log "ok: --verify gives the file's figures: $(tr '\n' ' ' <"$E2E_TMP/verify.out")"

sed 's/^points=.*/points=4242/' "$file" >"$E2E_TMP/altered.fdrun"
verify "$E2E_TMP/altered.fdrun"
e2e_expect_equal "--verify of an altered file: exit code" 1 $?
grep -q 'differs' "$E2E_TMP/verify.err" || e2e_fail "no word of the difference: $(cat "$E2E_TMP/verify.err")"

verify "$layout/resources/sun.png"
e2e_expect_equal "--verify of a picture: exit code" 65 $?
[ "$(wc -l <"$E2E_TMP/verify.err")" = 1 ] || e2e_fail "not one line: $(cat "$E2E_TMP/verify.err")"
e2e_log "ok: an altered file differs (1), a picture is no run (65)"

# --replay shows the run in the window at its own pace: it plays (the
# screen moves), P holds it still, and nothing is kept meanwhile.
before=$(ls "$runs" | wc -l)
start_replay() {
    cd "$layout/build" || exit 1
    e2e_start_game "$bin" --replay "$1"
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    e2e_pointer_over "$win"
}
start_replay "$file"
first=$(screenshot replay-1)
moved() { second=$(screenshot replay-2); [ "$(region "$first" 1100x300+0+400)" != "$(region "$second" 1100x300+0+400)" ]; }
e2e_wait_until "$E2E_DEADLINE" moved || e2e_fail "--replay: nothing moves"
e2e_key p
sleep 0.5
held=$(screenshot replay-held)
sleep 1
again=$(screenshot replay-held-again)
[ "$(region "$held" 1100x750+0+0)" = "$(region "$again" 1100x750+0+0)" ] ||
    e2e_fail "--replay: the screen moved while paused"
quit_game "--replay"
e2e_expect_equal "--replay keeps no run file" "$before" "$(ls "$runs" | wc -l)"
(cd "$layout/build" && "$bin" --replay "$layout/resources/sun.png" 2>"$E2E_TMP/replay.err")
e2e_expect_equal "--replay of a picture: exit code" 65 $?
e2e_log "ok: --replay plays, pauses on P, quits on Escape, keeps nothing"
echo "e2e: runs test passed"
