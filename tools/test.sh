#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and game-level tests, the
# end-to-end tests in a real X server, then the same suites built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/tools/setup.sh"

echo "== build (RelWithDebInfo)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
echo "== tests"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

echo "== build (ASan + UBSan)"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFATHOMDRIFT_SANITIZE=ON \
  -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
echo "== tests under sanitizers"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs")

echo "== fuzz targets (clang, libFuzzer): replay of the seed corpora"
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DFATHOMDRIFT_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" --target HighscoreFuzz PictureFuzz -j"$jobs"
"$root/build-fuzz/tests/fuzz/HighscoreFuzz" -runs=0 "$root/tests/fuzz/corpus"
"$root/build-fuzz/tests/fuzz/PictureFuzz" -runs=0 "$root/tests/fuzz/picture-corpus"
