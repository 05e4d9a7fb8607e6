#!/usr/bin/env bash
# The desktop against a real board: with board= in settings.ini, a daily
# dive started by D and steered into the sea floor is sent by the real game
# (in Xvfb) to a real fathomdrift-board on loopback, which replays it and
# lists it; the game says the rank it got, on its panel and its output.
set -uo pipefail
bin=${1:?usage: board_test.sh path/to/fathomdrift path/to/fathomdrift-board}
server=${2:?usage: board_test.sh path/to/fathomdrift path/to/fathomdrift-board}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# The daily dive and the board are additions, off in Classic.
export FATHOMDRIFT_CLASSIC=0
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
case "$server" in /*) ;; *) server="$PWD/$server" ;; esac
e2e_no_stall_pause

e2e_start_xvfb
board_pid=
stop_board() {
    local status=$?
    if [ -n "$board_pid" ] && kill -0 "$board_pid" 2>/dev/null; then
        kill "$board_pid" 2>/dev/null
        wait "$board_pid" 2>/dev/null
    fi
    return $status
}
trap 'stop_board; e2e_cleanup' EXIT

# The board replays with the game beside it, from the build tree (its
# pictures in ../resources).
data="$E2E_TMP/board"
mkdir -p "$data"
(cd "$(dirname "$server")" && exec "$server" --data "$data" --host 127.0.0.1 --port 0 \
    --port-file "$data/port" --game "$bin" >"$E2E_TMP/board.out" 2>&1) &
board_pid=$!
e2e_wait_file "$data/port"
port=$(cat "$data/port")
e2e_log "the board serves on port $port"

layout="$E2E_TMP/board-home"
make_layout "$layout"
printf 'board=http://127.0.0.1:%s\nboard.name=Desk <top>\n' "$port" >"$layout/resources/settings.ini"

start_in "$layout"
e2e_key d
wait_panel no_main_panel daily >/dev/null || exit 1
dive_until_crash "daily dive" >/dev/null
e2e_wait_line '^fathomdrift: board: The board: your dive is 1st of 1 today$' "$E2E_TMP/game.out"
shot=$(screenshot board-rank)
[ -n "${FATHOMDRIFT_BOARD_SHOT:-}" ] && convert "$shot" "$FATHOMDRIFT_BOARD_SHOT"
e2e_log "ok: the game says its dive is 1st of 1"

today=$(date -u +%Y-%m-%d)
listed=$(curl -sS "http://127.0.0.1:$port/api/boards/daily/$today")
case "$listed" in
*'"name":"Desk <top>"'* | *'"name":"Desk \u003ctop\u003e"'*) ;;
*) e2e_fail "the board does not list the dive under its name: $listed" ;;
esac
e2e_log "ok: the board lists it: $listed"
[ "$(stat -c %a "$layout/resources/board.key")" = 600 ] || e2e_fail "board.key is not the player's only"
[ ! -s "$layout/resources/board-queue.log" ] || e2e_fail "a sent dive is still queued"
quit_game "after the dive"
echo "e2e: board test passed"
