#!/usr/bin/env bash
# Installs what building and playing need (tools/setup.sh play), builds the
# game into build/ and starts it from there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" play
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFATHOMDRIFT_TESTS=OFF >/dev/null
cmake --build "$root/build" --target fathomdrift -j"$(nproc)"
cd "$root/build"
exec ./fathomdrift
