#!/usr/bin/env bash
# The long reliability runs (the short versions are part of tools/test.sh):
#   - the headless soak for two hours of simulated play, built with
#     AddressSanitizer and UndefinedBehaviorSanitizer (build-asan);
#   - the real-window soak, three minutes of random real keys in Xvfb;
#   - the highscore reader's fuzz target for five minutes (build-fuzz);
#   - every fault group on the sanitizer build, with 30 kills during writes;
#   - the Debian package built, installed with dpkg, run and removed
#     (tools/package-test.sh; needs root or sudo, skipped otherwise).
# The soak runs in the background beside the others; the figures of every
# part are printed at the end (and kept in build-asan/long-tests/).
#
# Sizes can be changed through FATHOMDRIFT_SOAK_MINUTES (120),
# FATHOMDRIFT_REAL_SOAK_SECONDS (180), FATHOMDRIFT_FUZZ_SECONDS (300) and
# FATHOMDRIFT_KILLS (30); the build directories through FATHOMDRIFT_ASAN_BUILD
# and FATHOMDRIFT_FUZZ_BUILD.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
soak_minutes=${FATHOMDRIFT_SOAK_MINUTES:-120}
real_seconds=${FATHOMDRIFT_REAL_SOAK_SECONDS:-180}
fuzz_seconds=${FATHOMDRIFT_FUZZ_SECONDS:-300}
kills=${FATHOMDRIFT_KILLS:-30}
# Build directories (children of the repository, so ../resources resolves).
asan="${FATHOMDRIFT_ASAN_BUILD:-$root/build-asan}"
fuzz="${FATHOMDRIFT_FUZZ_BUILD:-$root/build-fuzz}"
"$root/tools/setup.sh"

started=$SECONDS
echo "== build (ASan + UBSan)"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DFATHOMDRIFT_SANITIZE=ON \
  -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$asan" --target SoakTest fathomdrift -j"$jobs"
echo "== build (fuzz target, clang)"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DFATHOMDRIFT_FUZZ=ON >/dev/null
cmake --build "$fuzz" --target HighscoreFuzz -j"$jobs"

out="$asan/long-tests"
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== headless soak: $soak_minutes simulated minutes (in the background, $out/soak.log)"
(cd "$asan" && SDL_VIDEODRIVER=dummy FATHOMDRIFT_SOAK_MINUTES=$soak_minutes \
  ./tests/SoakTest >"$out/soak.log" 2>&1) &
soak_pid=$!

status=0
echo "== fuzzing the highscore reader for ${fuzz_seconds}s"
corpus="$out/fuzz-corpus"
mkdir -p "$corpus"
# New inputs go to the scratch corpus; the seed corpus is only read.
if (cd "$out" && "$fuzz/tests/fuzz/HighscoreFuzz" -max_total_time="$fuzz_seconds" \
  -print_final_stats=1 "$corpus" "$root/tests/fuzz/corpus" >"$out/fuzz.log" 2>&1); then
  echo "fuzz: passed"
else
  echo "fuzz: FAILED (see $out/fuzz.log and the crash file in $out)"
  status=1
fi

echo "== real-window soak: ${real_seconds}s"
if (cd "$asan" && bash "$root/tests/e2e/real_soak_test.sh" ./fathomdrift "$real_seconds" \
  >"$out/real-soak.log" 2>&1); then
  tail -n 1 "$out/real-soak.log"
else
  echo "real soak: FAILED"
  tail -n 20 "$out/real-soak.log"
  status=1
fi

echo "== faults ($kills kills during log writes)"
if (cd "$asan" && FATHOMDRIFT_KILLS=$kills bash "$root/tests/e2e/faults_test.sh" \
  ./fathomdrift >"$out/faults.log" 2>&1); then
  grep -E '^e2e: kills:|^faults:' "$out/faults.log"
else
  echo "faults: FAILED"
  tail -n 20 "$out/faults.log"
  status=1
fi

echo "== Debian package (tools/package-test.sh)"
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  if "$root/tools/package-test.sh" >"$out/package.log" 2>&1; then
    grep -hE '^(package|Depends|lintian):' "$out/package.log"
  else
    echo "package: FAILED"
    tail -n 20 "$out/package.log"
    status=1
  fi
else
  echo "package: skipped (needs root or sudo)"
fi

echo "== waiting for the headless soak"
if wait "$soak_pid"; then
  grep '^soak:' "$out/soak.log"
else
  echo "soak: FAILED"
  tail -n 30 "$out/soak.log"
  status=1
fi

echo "== figures"
grep -h '^soak: .*simulated minutes' "$out/soak.log" || true
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.log")
echo "fuzz: ${executions:-?} executions in ${fuzz_seconds}s, $(find "$corpus" -type f | wc -l) new corpus entries"
grep -h '^real soak:' "$out/real-soak.log" || true
grep -h '^faults:' "$out/faults.log" || true
grep -h '^package test:' "$out/package.log" 2>/dev/null || true
echo "long tests: $((SECONDS - started))s, $([ "$status" = 0 ] && echo passed || echo FAILED)"
exit "$status"
