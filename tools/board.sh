#!/usr/bin/env bash
# A shared board of daily dives with the page, on one origin
# (docs/BOARD.md): installs what is missing (tools/setup.sh board), builds
# the game (its --verify replays every run sent) and the board server into
# build-board/, the page into build-web/ (as tools/web.sh does), and serves
# both on http://127.0.0.1:8019/ (tools/web.sh's page alone is on 8018).
#   tools/board.sh                 build and serve
#   tools/board.sh --port N        serve on another port
#   tools/board.sh --host ADDR     serve on ADDR (0.0.0.0: to the whole network;
#                                  on a host, better behind an https proxy)
#   tools/board.sh --data DIR      keep the board in DIR (default
#                                  ~/.local/share/fathomdrift-board)
#   tools/board.sh --store URL     postgresql://... instead of DIR's SQLite file
#   tools/board.sh --build-only    build, do not serve
# Other options go to fathomdrift-board as they are (fathomdrift-board --help).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

port=8019
host=127.0.0.1
data=${XDG_DATA_HOME:-$HOME/.local/share}/fathomdrift-board
store=()
serve=1
extra=()
while (($#)); do
  case $1 in
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    --host) host=$2; shift ;;
    --data) data=$2; shift ;;
    --store) store=(--store "$2"); shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) extra+=("$1") ;;
  esac
  shift
done

"$root/tools/setup.sh" board

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
jobs=$(nproc)
# The game and the server, optimised, without the tests.
cmake -S "$root" -B "$root/build-board" -DCMAKE_BUILD_TYPE=Release -DFATHOMDRIFT_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$root/build-board" --target fathomdrift fathomdrift-board -j"$jobs"
# The page, as tools/web.sh builds it (emscripten's tools need Debian's node
# modules when the node in use is not Debian's).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
(cd "$root" && cmake --preset web "${launcher[@]}" >/dev/null && cmake --build --preset web)

if ((serve)); then
  exec "$root/build-board/fathomdrift-board" --data "$data" --host "$host" --port "$port" \
    --pages "$root/build-web" "${store[@]}" "${extra[@]}"
fi
