#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   - RelWithDebInfo (build/): the unit and game-level tests, and memcheck
#     (valgrind and the sanitizers do not mix);
#   - AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, -O1):
#     every test again, the slow ones and the end-to-end tests in a real X
#     server included; these run only here, where the sanitizers see more;
#   - the fuzz targets (build-fuzz/, clang) replaying their corpora.
# The browser build's own test is tools/web-test.sh.
# ccache is used where installed. FATHOMDRIFT_TEST_JOBS sets ctest's
# parallelism (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
test_jobs="${FATHOMDRIFT_TEST_JOBS:-$jobs}"
started=$SECONDS
stamp() { printf '== [%ds] %s\n' $((SECONDS - started)) "$*"; }
"$root/tools/setup.sh"

stamp "build (RelWithDebInfo)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
stamp "unit and game-level tests, memcheck"
(cd "$root/build" && ctest --output-on-failure -j"$test_jobs" -L '^(unit|game|memcheck)$')

stamp "build (ASan + UBSan)"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DFATHOMDRIFT_SANITIZE=ON -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
stamp "every test under the sanitizers, end-to-end included"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$test_jobs")

stamp "fuzz targets (clang, libFuzzer): replay of the corpora"
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DFATHOMDRIFT_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" --target HighscoreFuzz PictureFuzz -j"$jobs"
"$root/build-fuzz/tests/fuzz/HighscoreFuzz" -runs=0 "$root/tests/fuzz/corpus"
"$root/build-fuzz/tests/fuzz/PictureFuzz" -runs=0 "$root/tests/fuzz/picture-corpus"

stamp "the browser build: the page in headless Chromium, the replay under node"
"$root/tools/web-test.sh"

stamp "all tests passed"
