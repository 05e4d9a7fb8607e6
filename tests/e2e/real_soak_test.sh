#!/usr/bin/env bash
# Real-window soak: the real binary in a private Xvfb gets random real key
# presses (arrows held for a while, P, H, M, R and F tapped; never Escape)
# for a given time. The process must stay alive throughout; then Escape must
# end it with exit code 0 and no sanitizer report.
#
# The game runs in a private game directory (resources/ with links to the
# repository's files but no log, build/ to run in), so the repository's
# highscore log is never touched; a log the soak writes must be whole.
#
# Usage: real_soak_test.sh path/to/fathomdrift [seconds]
# The time may also come from FATHOMDRIFT_REAL_SOAK_SECONDS (default 30);
# FATHOMDRIFT_REAL_SOAK_SEED fixes the key sequence (default: from the clock,
# printed so a failing sequence can be replayed).
set -uo pipefail
bin=${1:?usage: real_soak_test.sh path/to/fathomdrift [seconds]}
seconds=${2:-${FATHOMDRIFT_REAL_SOAK_SECONDS:-30}}
seed=${FATHOMDRIFT_REAL_SOAK_SEED:-$(($(date +%s) % 32768))}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
e2e_no_stall_pause

e2e_start_xvfb
layout="$E2E_TMP/game"
mkdir -p "$layout/resources" "$layout/build"
for f in "$repo"/resources/*; do
    case "$(basename "$f")" in highscore.log*) continue ;; esac
    ln -s "$f" "$layout/resources/"
done
repo_log_before=$(stat -c '%s %Y' "$repo/resources/highscore.log" 2>/dev/null || echo absent)

cd "$layout/build" || e2e_fail "no layout"
e2e_start_game "$bin"
win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
e2e_pointer_over "$win"
# The menu on screen before the first key.
until_drawn=$((SECONDS + E2E_DEADLINE))
until [ "$(e2e_screenshot "$E2E_TMP/start.png" && e2e_pixel "$E2E_TMP/start.png" 10 70)" = 3990C6 ]; do
    [ "$SECONDS" -lt "$until_drawn" ] || e2e_fail "no sky drawn within ${E2E_DEADLINE}s"
    e2e_game_running || e2e_fail "the game ended before the soak"
    sleep 0.3
done

e2e_log "real soak: ${seconds}s of random keys, seed $seed"
RANDOM=$seed
letters=(p p p h m r r f f)
arrows=(Up Down Down Right Right Left)
presses=0
started=$SECONDS
while [ $((SECONDS - started)) -lt "$seconds" ]; do
    e2e_game_running || e2e_fail "the game ended after $((SECONDS - started))s of the soak"
    # One xdotool call per step: a held arrow with letters tapped meanwhile,
    # or a few letters alone.
    if [ $((RANDOM % 3)) -gt 0 ]; then
        arrow=${arrows[RANDOM % ${#arrows[@]}]}
        args=(keydown "$arrow")
        for ((n = RANDOM % 3; n > 0; n--)); do
            args+=(sleep "0.$((RANDOM % 5))" key "${letters[RANDOM % ${#letters[@]}]}")
            presses=$((presses + 1))
        done
        args+=(sleep "0.$((RANDOM % 6))$((RANDOM % 10))" keyup "$arrow")
        presses=$((presses + 1))
    else
        # A few letters, now and then a quick burst of them.
        args=()
        for ((n = 1 + RANDOM % 3 + (RANDOM % 8 == 0 ? 10 : 0); n > 0; n--)); do
            args+=(key "${letters[RANDOM % ${#letters[@]}]}" sleep "0.$((RANDOM % 4))$((RANDOM % 10))")
            presses=$((presses + 1))
        done
    fi
    xdotool "${args[@]}" || e2e_fail "xdotool failed: ${args[*]}"
done
e2e_game_running || e2e_fail "the game ended during the soak"

# Still drawing: the window is not blank.
shot="$E2E_TMP/end.png"
e2e_screenshot "$shot"
mean=$(convert "$shot" -crop 1100x750+0+0 +repage -format '%[fx:int(1000*mean)]' info:)
[ "$mean" -gt 50 ] || e2e_fail "the window looks blank at the end (mean $mean/1000)"

e2e_key Escape
e2e_wait_exit "$E2E_DEADLINE"
code=$?
e2e_expect_equal "exit code after Escape" 0 "$code"
if grep -Eq 'Sanitizer|runtime error:' "$E2E_TMP/game.err"; then
    e2e_fail "sanitizer report: $(cat "$E2E_TMP/game.err")"
fi

log="$layout/resources/highscore.log"
if [ -e "$log" ]; then
    awk 'NR == 1 && $0 != "[HIGHSCORE]" { bad = 1 }
         NR == 2 && $0 !~ /^distance=-?[0-9]+$/ { bad = 1 }
         NR == 3 && $0 !~ /^points=-?[0-9]+$/ { bad = 1 }
         NR == 4 && $0 !~ /^time=/ { bad = 1 }
         END { exit (bad || NR != 4) }' "$log" || e2e_fail "the soak's log is not whole: $(cat "$log")"
    e2e_log "ok: the soak's record log is whole ($(sed -n 3p "$log"))"
fi
repo_log_after=$(stat -c '%s %Y' "$repo/resources/highscore.log" 2>/dev/null || echo absent)
e2e_expect_equal "the repository's highscore log" "$repo_log_before" "$repo_log_after"
echo "real soak: $((SECONDS - started))s in the window, $presses key presses (seed $seed), exit 0"
