#!/usr/bin/env bash
# The board's figures (docs/BOARD.md): builds the game, the board server and
# its test tools optimised in build-board-bench/ and runs bench/board_bench.py
# (replays a second per core, read latency under submissions, storage per
# run). A few minutes; loopback only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
build="$root/build-board-bench"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" --target fathomdrift fathomdrift-board BoardRunMaker BoardLoad -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))"
cd "$build"
exec python3 "$root/bench/board_bench.py" "$build" "$build/board-bench-tmp"
