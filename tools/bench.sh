#!/usr/bin/env bash
# The one benchmark command: sets up, builds the benchmarks (Release) in
# build-bench and runs them headless beside resources/, printing the table.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"

build="$root/build-bench"
# ccache, where there is one, shares the compiler's work with other builds.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFATHOMDRIFT_BENCH=ON \
  -DFATHOMDRIFT_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target GameBench TerrainBench PresentBench StartupBench fathomdrift -j2

cd "$build"
# The sessions' scratch records stay below the build tree, gone at the end.
export TMPDIR="$build/bench-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT
export SDL_VIDEODRIVER=dummy
# Start-up opens the sound device; SDL's silent driver stands in for one.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
./bench/TerrainBench --benchmark_min_time=0.2 "$@"
./bench/GameBench --benchmark_min_time=0.3 "$@"
./bench/PresentBench
# The real game in Xvfb: its share of a core in the menu, playing and
# paused, and its window updates while playing.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  (unset SDL_VIDEODRIVER; "$root/tools/loop-bench.sh" "$build/fathomdrift")
  # Scaled: fullscreen on screens of 1920x1080 and 3840x2160.
  for screen in 1920x1080 3840x2160; do
    (unset SDL_VIDEODRIVER; E2E_SCREEN=${screen}x24 "$root/tools/loop-bench.sh" "$build/fathomdrift" --fullscreen)
  done
  # Start-up to the first frame, beside a minimal SDL program.
  (unset SDL_VIDEODRIVER SDL_AUDIODRIVER
   "$root/tools/startup-bench.sh" "$build/fathomdrift" "$build/bench/StartupBench")
else
  echo "No Xvfb or xdotool: the real game's figures are left out (tools/setup.sh installs them)"
fi
