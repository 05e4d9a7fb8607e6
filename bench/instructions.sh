#!/usr/bin/env bash
# Instruction counts of a scripted minute's passes under callgrind, which
# the load of a shared machine does not change: every regeneration pass,
# the passes after a new chunk, a sample of the other Playing passes, each
# against one whole-background copy. Needs the benchmarks built by
# tools/bench.sh (or give the GameBench to use).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${1:-$root/build-bench/bench/GameBench}"
work="$(mktemp -d /tmp/fathomdrift-callgrind-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cd "$(dirname "$bench")/.."
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
  --callgrind-out-file="$work/out.%p" "$bench" --count-instructions >"$work/log" 2>&1

# Each dump names its label in its "desc: Trigger" line and its count in
# "totals:".
for f in "$work"/out.*; do
  awk '/^desc: Trigger: Client Request: /{label=$5} /^totals:/ && label != ""{print label, $2}' "$f"
done | sort -k1,1 -k2,2n | awk '
  { n[$1]++; v[$1, n[$1]] = $2 }
  END {
    base = v["baseline", 1]
    printf "%-18s %6s %14s %8s %14s %8s\n", "passes", "count", "median Ir", "ratio", "most Ir", "ratio"
    for (label in n) {
      median = v[label, int((n[label] + 1) / 2)]
      most = v[label, n[label]]
      printf "%-18s %6d %14d %7.2fx %14d %7.2fx\n", label, n[label], median, median / base, most, most / base
    }
  }'
