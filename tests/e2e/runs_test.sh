#!/usr/bin/env bash
# Run files on the real binary: a run into the sea floor leaves a run file
# in runs/ beside the record, and `--verify` (headless, no display) confirms
# it with the run's figures; the same file altered is found to differ, and
# a file that is no run is refused.
set -uo pipefail
bin=${1:?usage: runs_test.sh path/to/fathomdrift}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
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
quit_game "after the run"

# Headless: no display at all.
verify() { (cd "$layout/build" && DISPLAY= "$bin" --verify "$1" >"$E2E_TMP/verify.out" 2>"$E2E_TMP/verify.err"); }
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
echo "e2e: runs test passed"
