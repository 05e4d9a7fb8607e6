#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   - AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, -O1):
#     every test, the slow ones, the end-to-end tests in a real X server and
#     the fuzz targets' corpora included; these run only here, where the
#     sanitizers see more;
#   - RelWithDebInfo (build/): the unit and game-level tests again, and
#     memcheck (valgrind and the sanitizers do not mix);
#   - the browser build (build-web/, tools/web-test.sh): the page in
#     headless Chromium and the replay under node;
#   - the Windows build (build-windows/, tools/windows.sh --test): cross-built
#     with mingw-w64, its unit, game-level and end-to-end tests under wine.
#
# The browser and Windows builds and their tests start first, beside
# everything else; the
# sanitizer tree is built, then its tests (the end-to-end ones mostly
# waiting on a game playing in real time) run while the RelWithDebInfo tree
# is built and tested beside them; each step beside has its output in a log
# shown when it ends. ccache and lld are used where installed.
# FATHOMDRIFT_TEST_JOBS sets the sanitizer ctest's parallelism (default:
# twice the number of cores, as most of those tests wait).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
test_jobs="${FATHOMDRIFT_TEST_JOBS:-$((jobs * 2))}"
# The compiler cache is shared by every clone of the tree, wherever it lies:
# paths below the root are hashed as relative ones, and the folder a build
# runs in is left out (only the debug information's folder names differ).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
started=$SECONDS
stamp() { printf '== [%ds] %s\n' $((SECONDS - started)) "$*"; }

# Steps run beside the sanitizer tests: `beside NAME COMMAND...` starts one
# with its output in build/NAME.log; `await NAME` waits for it, shows the
# log and fails the run when the step failed.
declare -A beside_pids
trap 'for pid in "${beside_pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
beside() {
    local name=$1
    shift
    stamp "$name (started beside)"
    "$@" >"$root/build/$name.log" 2>&1 &
    beside_pids[$name]=$!
}
await() {
    local name=$1 status=0
    wait "${beside_pids[$name]}" || status=$?
    unset "beside_pids[$name]"
    stamp "$name: finished, exit $status; its output:"
    cat "$root/build/$name.log"
    [ "$status" = 0 ] || {
        stamp "$name FAILED"
        exit 1
    }
}

# Everything at once, before anything runs beside anything else.
# FATHOMDRIFT_TEST_WINDOWS=0 leaves the Windows build out (tools/test-on.sh
# does, inside another release: the cross-build is the same from any host,
# and Debian's sources it builds from are bookworm's).
windows=${FATHOMDRIFT_TEST_WINDOWS:-1}
if [ "$windows" = 1 ]; then
  "$root/tools/setup.sh" test web-test windows
  "$root/tools/windows.sh" --setup-only
else
  "$root/tools/setup.sh" test web-test
fi

# The browser build and its tests, from the start: they mostly wait on
# pages playing in real time in headless Chromium, and on the replay.
mkdir -p "$root/build"
beside "browser-build" "$root/tools/web-test.sh"
# The Windows build: SDL and its libraries from Debian's sources (cached in
# ~/.cache/fathomdrift-windows), then the game and its tests under wine.
if [ "$windows" = 1 ]; then beside "windows-build" "$root/tools/windows.sh" --test; fi

stamp "build (ASan + UBSan)"
# The tree as CMakePresets.json's asan preset makes it, flags and all.
(cd "$root" && cmake --preset asan >/dev/null)
cmake --build "$root/build-asan" -j"$jobs"

# RelWithDebInfo: built while the sanitizer tests wait on games playing in
# real time, then its unit and game-level tests and memcheck.
optimised_tests() {
    (cd "$root" && cmake --preset default >/dev/null)
    cmake --build "$root/build" -j"$jobs"
    cd "$root/build" && ctest --output-on-failure -j"$jobs" -L '^(unit|game|memcheck)$'
    # Where the classic SDL 1.2.15 has sdl12-compat beside it (Debian 12's
    # libsdl1.2-compat), the unit and game-level tests and the window's own
    # end-to-end tests again over SDL2, as Debian 13, Ubuntu 24.04 and
    # Fedora run the game (the ones naming SDL 1.2.15's bytes skip).
    local compat
    for compat in /usr/lib/*/sdl12-compat; do
        [ -e "$compat/libSDL-1.2.so.0" ] || continue
        echo "== again over sdl12-compat ($compat)"
        LD_LIBRARY_PATH="$compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ctest --output-on-failure \
            -j"$jobs" -L '^(unit|game)$'
        LD_LIBRARY_PATH="$compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ctest --output-on-failure \
            -j"$jobs" -R '^e2e_(window|screens|startup|attention_close|wayland)'
    done
}
beside "optimised-build-and-tests" optimised_tests

stamp "every test under the sanitizers, end-to-end and the fuzz corpora included"
sanitizer_status=0
# The preset's own sanitizer options, at this run's parallelism.
(cd "$root" && ctest --preset asan -j"$test_jobs") || sanitizer_status=$?
stamp "sanitizer tests: finished, exit $sanitizer_status"

await "optimised-build-and-tests"
await "browser-build"
if [ "$windows" = 1 ]; then await "windows-build"; fi
[ "$sanitizer_status" = 0 ] || {
    stamp "tests under the sanitizers FAILED"
    exit 1
}

stamp "all tests passed"
