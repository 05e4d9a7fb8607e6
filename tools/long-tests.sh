#!/usr/bin/env bash
# The long reliability runs (the short versions are part of tools/test.sh):
#   - the headless monkey soak for two hours of simulated play, built with
#     AddressSanitizer and UndefinedBehaviorSanitizer and optimised
#     (RelWithDebInfo, build-asan-long), as parallel soak processes with
#     different seeds, each its share of the simulated time;
#   - the real-window soak, ten minutes of random real keys in Xvfb on the
#     sanitizer binary (build-asan);
#   - a million executions of each fuzz target (build-fuzz): the highscore
#     reader and picture loading with the pixel collision test (this one in
#     the background too); the inputs that found new code are merged into
#     the committed corpora (tests/fuzz/corpus, tests/fuzz/picture-corpus, tests/fuzz/run-corpus),
#     so the next run starts where this one ended: commit them;
#   - every fault group on the sanitizer binary, with 30 kills during writes;
#   - the Debian package built, installed with dpkg, run and removed
#     (tools/package-test.sh; needs root or sudo, skipped otherwise);
#   - the whole test command and the package test on Debian 13 (SDL 1.2 as
#     sdl12-compat over SDL2), in a chroot of its own (tools/test-on.sh
#     trixie; needs root, skipped otherwise). FATHOMDRIFT_TEST_ON names the
#     suites (default trixie; empty for none).
# The background parts run beside the rest; every part prints its
# progress, the figures of every part are printed at the end (and kept in
# build-asan-long/long-tests/).
#
# The defaults fit 90 minutes of wall time on two shared cores; see
# docs/RELIABILITY.md for the figures of a run. Larger sizes are one
# variable away: FATHOMDRIFT_SOAK_MINUTES (120, the total simulated
# minutes), FATHOMDRIFT_SOAK_PROCESSES (2), FATHOMDRIFT_REAL_SOAK_SECONDS
# (600), FATHOMDRIFT_FUZZ_RUNS (1000000) and FATHOMDRIFT_KILLS (30), the
# progress interval through FATHOMDRIFT_PROGRESS_SECONDS (600); the build
# directories through FATHOMDRIFT_ASAN_BUILD, FATHOMDRIFT_ASAN_LONG_BUILD
# and FATHOMDRIFT_FUZZ_BUILD.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
soak_minutes=${FATHOMDRIFT_SOAK_MINUTES:-120}
soak_processes=${FATHOMDRIFT_SOAK_PROCESSES:-2}
real_seconds=${FATHOMDRIFT_REAL_SOAK_SECONDS:-600}
fuzz_runs=${FATHOMDRIFT_FUZZ_RUNS:-1000000}
kills=${FATHOMDRIFT_KILLS:-30}
# Build directories (children of the repository, so ../resources resolves).
asan="${FATHOMDRIFT_ASAN_BUILD:-$root/build-asan}"
asan_long="${FATHOMDRIFT_ASAN_LONG_BUILD:-$root/build-asan-long}"
fuzz="${FATHOMDRIFT_FUZZ_BUILD:-$root/build-fuzz}"
"$root/tools/setup.sh"

started=$SECONDS
stamp() { printf '[%3d min] %s\n' $(((SECONDS - started) / 60)) "$*"; }

stamp "build (ASan + UBSan, optimised, for the headless soak)"
cmake -S "$root" -B "$asan_long" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFATHOMDRIFT_SANITIZE=ON \
  -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$asan_long" --target SoakTest -j"$jobs"
stamp "build (ASan + UBSan, the game binary)"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DFATHOMDRIFT_SANITIZE=ON -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$asan" --target fathomdrift -j"$jobs"
stamp "build (fuzz targets, clang)"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DFATHOMDRIFT_FUZZ=ON >/dev/null
cmake --build "$fuzz" --target HighscoreFuzz PictureFuzz RunFileFuzz -j"$jobs"

out="$asan_long/long-tests"
rm -rf "$out"
mkdir -p "$out"
# Scratch files of every part below the build tree, removed at the end.
export TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Each soak process plays its share; the last one takes what is left over.
share=$(awk -v m="$soak_minutes" -v p="$soak_processes" 'BEGIN { printf "%.1f", m / p }')
soak_pids=()
for ((i = 1; i <= soak_processes; i++)); do
  stamp "headless soak $i of $soak_processes: $share simulated minutes, seed $i ($out/soak-$i.log)"
  (cd "$asan_long" && SDL_VIDEODRIVER=dummy FATHOMDRIFT_SOAK_MINUTES=$share \
    FATHOMDRIFT_SOAK_SEED=$i ./tests/SoakTest >"$out/soak-$i.log" 2>&1) &
  soak_pids+=($!)
done

# Prints the soaks' progress every ten minutes while the foreground parts run.
(
  while sleep "${FATHOMDRIFT_PROGRESS_SECONDS:-600}"; do
    for ((i = 1; i <= soak_processes; i++)); do
      line=$(grep '^soak: session' "$out/soak-$i.log" 2>/dev/null | tail -n 1 || true)
      stamp "soak $i: ${line:-starting}"
    done
    for name in PictureFuzz HighscoreFuzz RunFileFuzz; do
      line=$(grep -a '^#[0-9]' "$out/$name.log" 2>/dev/null | tail -n 1 | cut -d' ' -f1 || true)
      [ -n "$line" ] && stamp "$name: ${line#\#} executions"
    done
  done
) &
progress_pid=$!

status=0
fuzz_target() {
  local name=$1 seeds=$2
  local corpus="$out/$name-corpus"
  mkdir -p "$corpus"
  stamp "fuzzing $name for $fuzz_runs executions ($out/$name.log)"
  # New inputs go to the scratch corpus; the seed corpus is only read.
  # libFuzzer prints its progress (executions so far) to the log.
  if (cd "$out" && "$fuzz/tests/fuzz/$name" -runs="$fuzz_runs" -print_final_stats=1 \
    "$corpus" "$seeds" >"$out/$name.log" 2>&1); then
    stamp "$name: passed"
    # Only the inputs that reach code the committed corpus does not.
    local before after
    before=$(find "$seeds" -type f | wc -l)
    (cd "$out" && "$fuzz/tests/fuzz/$name" -merge=1 "$seeds" "$corpus" >"$out/$name-merge.log" 2>&1) ||
      stamp "$name: merging into $seeds failed (see $out/$name-merge.log)"
    after=$(find "$seeds" -type f | wc -l)
    stamp "$name: $((after - before)) inputs merged into $seeds"
  else
    stamp "$name: FAILED (see $out/$name.log and the crash file in $out)"
    return 1
  fi
}
# The longest fuzz run goes to the background with the soaks.
fuzz_target PictureFuzz "$root/tests/fuzz/picture-corpus" &
picture_fuzz_pid=$!
fuzz_target HighscoreFuzz "$root/tests/fuzz/corpus" || status=1
fuzz_target RunFileFuzz "$root/tests/fuzz/run-corpus" || status=1

stamp "real-window soak: ${real_seconds}s"
if (cd "$asan" && bash "$root/tests/e2e/real_soak_test.sh" ./fathomdrift "$real_seconds" \
  >"$out/real-soak.log" 2>&1); then
  tail -n 1 "$out/real-soak.log"
else
  stamp "real soak: FAILED"
  tail -n 20 "$out/real-soak.log"
  status=1
fi

stamp "faults ($kills kills during log writes)"
if (cd "$asan" && FATHOMDRIFT_KILLS=$kills bash "$root/tests/e2e/faults_test.sh" \
  ./fathomdrift >"$out/faults.log" 2>&1); then
  grep -E '^e2e: kills:|^faults:' "$out/faults.log"
else
  stamp "faults: FAILED"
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

for suite in ${FATHOMDRIFT_TEST_ON-trixie}; do
  echo "== the test command on $suite (tools/test-on.sh $suite)"
  if [ "$(id -u)" -eq 0 ]; then
    if "$root/tools/test-on.sh" "$suite" >"$out/test-on-$suite.log" 2>&1; then
      grep -h '^== test-on' "$out/test-on-$suite.log"
    else
      echo "test-on $suite: FAILED"
      grep -hE '^== test-on|\*\*\*Failed|FAIL' "$out/test-on-$suite.log" | tail -n 20
      status=1
    fi
  else
    echo "test-on $suite: skipped (needs root)"
  fi
done

stamp "waiting for PictureFuzz"
wait "$picture_fuzz_pid" || status=1
stamp "waiting for the headless soak"
for ((i = 1; i <= soak_processes; i++)); do
  if wait "${soak_pids[$((i - 1))]}"; then
    grep '^soak:' "$out/soak-$i.log" | grep -v '^soak: session'
  else
    stamp "soak $i: FAILED"
    tail -n 30 "$out/soak-$i.log"
    status=1
  fi
done
kill "$progress_pid" 2>/dev/null || true

echo "== figures"
simulated=$(sed -n 's/^soak: .* \([0-9.]*\) simulated minutes (.*/\1/p' "$out"/soak-*.log |
  awk '{ s += $1 } END { printf "%.1f", s }')
echo "soak: $simulated simulated minutes in $soak_processes processes"
grep -h '^soak: [0-9].*simulated minutes' "$out"/soak-*.log || true
for name in HighscoreFuzz PictureFuzz; do
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log")
  echo "fuzz: $name ${executions:-?} executions, $(find "$out/$name-corpus" -type f | wc -l) new corpus entries"
done
grep -h '^real soak:' "$out/real-soak.log" || true
grep -h '^faults:' "$out/faults.log" || true
grep -h '^package test:' "$out/package.log" 2>/dev/null || true
grep -h '^== test-on .* passed' "$out"/test-on-*.log 2>/dev/null || true
du -sh "$root/tests/fuzz/corpus" "$root/tests/fuzz/picture-corpus" | sed 's/^/corpus size: /'
rm -rf "$TMPDIR"
echo "long tests: $((SECONDS - started))s, $([ "$status" = 0 ] && echo passed || echo FAILED)"
exit "$status"
