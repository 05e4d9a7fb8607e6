#!/usr/bin/env bash
# Sets up, builds and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFATHOMDRIFT_TESTS=OFF >/dev/null
cmake --build "$root/build" --target fathomdrift -j"$(nproc)"
cd "$root/build"
exec ./fathomdrift
