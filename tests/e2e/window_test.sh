#!/usr/bin/env bash
# The real game in a real X server: one window captioned "Fathomdrift",
# 1100 x 750 at the top-left corner, showing the scene, ended by Escape.
set -uo pipefail
bin=${1:?usage: window_test.sh path/to/fathomdrift}
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_no_stall_pause

e2e_start_xvfb
# The window system is asked to put it elsewhere; the game moves it to (0, 0).
SDL_VIDEO_WINDOW_POS=300,200 e2e_start_game "$bin"
win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1

e2e_expect_geometry "$win" "0 0 1100 750"

# Waits until it has drawn its sky, then looks at the rest of what it drew.
shot="$E2E_TMP/menu.png"
sky_drawn() {
    e2e_game_running || e2e_fail "the game ended on its own"
    e2e_screenshot "$shot" && [ "$(e2e_pixel "$shot" 10 70)" = 3990C6 ]
}
e2e_wait_until "$E2E_DEADLINE" sky_drawn || e2e_log "no sky drawn within ${E2E_DEADLINE}s"
# Sky between the status bar and the waves, at the left (the sun is at the
# right); the window's corners and centre (painted, not the bare black
# root); and the root outside the window.
mapfile -t colours < <(e2e_pixels "$shot" 10 70 300 90 1 1 1098 1 1 748 1098 748 550 375 1200 900)
[ "${#colours[@]}" -eq 8 ] || e2e_fail "could not read the screenshot's pixels"
e2e_expect_equal "sky pixel (10, 70)" "3990C6" "${colours[0]}"
e2e_expect_equal "sky pixel (300, 90)" "3990C6" "${colours[1]}"
for i in 2 3 4 5 6; do
    [ "${colours[$i]}" != "000000" ] || e2e_fail "window pixel $i of the list is black"
done
e2e_expect_equal "root pixel (1200, 900)" "000000" "${colours[7]}"

e2e_pointer_over "$win"
e2e_key Escape
e2e_wait_exit "$E2E_DEADLINE"
code=$?
e2e_expect_equal "exit code after Escape" 0 "$code"
echo "e2e: window test passed"
