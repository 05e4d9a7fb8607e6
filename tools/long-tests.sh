#!/usr/bin/env bash
# The long reliability runs (the short versions are part of tools/test.sh):
#   - the headless monkey soak for ten hours of simulated play, built with
#     AddressSanitizer and UndefinedBehaviorSanitizer and optimised
#     (RelWithDebInfo, build-asan-long), as parallel soak processes with
#     different seeds, each its share of the simulated time;
#   - the real-window soak, thirty minutes of random real keys in Xvfb on
#     the sanitizer binary (build-asan);
#   - ten million executions of each fuzz target (build-fuzz): the highscore
#     reader and picture loading with the pixel collision test;
#   - every fault group on the sanitizer binary, with 30 kills during writes.
# The soaks run in the background beside the rest; every part prints its
# progress, the figures of every part are printed at the end (and kept in
# build-asan-long/long-tests/).
#
# Expected wall time on two shared cores, about 5 hours:
#   builds about 15 minutes; the headless soak about 4.5 hours (two
#   processes of 5 simulated hours, measured 1.1 simulated minutes a wall
#   minute each on the optimised sanitizer build, two at once, while the
#   rest runs beside); the fuzz targets about 2 hours
#   (HighscoreFuzz ~2,700 executions a second, PictureFuzz slower on the
#   larger inputs), the real soak 30 minutes and the faults 20 minutes,
#   one after the other beside the soak. The soak is the longest part.
#
# Sizes can be changed through FATHOMDRIFT_SOAK_MINUTES (600, the total
# simulated minutes), FATHOMDRIFT_SOAK_PROCESSES (2),
# FATHOMDRIFT_REAL_SOAK_SECONDS (1800), FATHOMDRIFT_FUZZ_RUNS (10000000) and
# FATHOMDRIFT_KILLS (30); the build directories through
# FATHOMDRIFT_ASAN_BUILD, FATHOMDRIFT_ASAN_LONG_BUILD and
# FATHOMDRIFT_FUZZ_BUILD.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
soak_minutes=${FATHOMDRIFT_SOAK_MINUTES:-600}
soak_processes=${FATHOMDRIFT_SOAK_PROCESSES:-2}
real_seconds=${FATHOMDRIFT_REAL_SOAK_SECONDS:-1800}
fuzz_runs=${FATHOMDRIFT_FUZZ_RUNS:-10000000}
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
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DFATHOMDRIFT_SANITIZE=ON \
  -DFATHOMDRIFT_TESTS=ON >/dev/null
cmake --build "$asan" --target fathomdrift -j"$jobs"
stamp "build (fuzz targets, clang)"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DFATHOMDRIFT_FUZZ=ON >/dev/null
cmake --build "$fuzz" --target HighscoreFuzz PictureFuzz -j"$jobs"

out="$asan_long/long-tests"
rm -rf "$out"
mkdir -p "$out"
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
  while sleep 600; do
    for ((i = 1; i <= soak_processes; i++)); do
      line=$(grep '^soak: session' "$out/soak-$i.log" 2>/dev/null | tail -n 1 || true)
      stamp "soak $i: ${line:-starting}"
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
  else
    stamp "$name: FAILED (see $out/$name.log and the crash file in $out)"
    status=1
  fi
}
fuzz_target HighscoreFuzz "$root/tests/fuzz/corpus"
fuzz_target PictureFuzz "$root/tests/fuzz/picture-corpus"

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
grep -h '^soak: .*simulated minutes' "$out"/soak-*.log || true
for name in HighscoreFuzz PictureFuzz; do
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log")
  echo "fuzz: $name ${executions:-?} executions, $(find "$out/$name-corpus" -type f | wc -l) new corpus entries"
done
grep -h '^real soak:' "$out/real-soak.log" || true
grep -h '^faults:' "$out/faults.log" || true
echo "long tests: $((SECONDS - started))s, $([ "$status" = 0 ] && echo passed || echo FAILED)"
exit "$status"
