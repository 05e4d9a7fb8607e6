#!/usr/bin/env bash
# Instruction counts of a scripted minute's passes under callgrind, which
# the load of a shared machine does not change: every regeneration pass,
# the passes after a new chunk, a sample of the other Playing passes, each
# against one whole-background copy. Needs the benchmarks built by
# tools/bench.sh (or give the GameBench to use); "all" as the second
# argument counts every Playing pass (about 150 MB of dumps meanwhile).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${1:-$root/build-bench/bench/GameBench}"
# Absolute, since the counting runs from the build folder.
bench="$(cd "$(dirname "$bench")" && pwd)/$(basename "$bench")"
which="${2:-}"
work="$(mktemp -d /tmp/fathomdrift-callgrind-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cd "$(dirname "$bench")/.."
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
  --callgrind-out-file="$work/out.%p" "$bench" --count-instructions $which >"$work/log" 2>&1

# Each dump names its label in its "desc: Trigger" line and its count in
# "totals:"; steady-all is the two kinds of steady pass together.
for f in "$work"/out.*; do
  awk '/^desc: Trigger: Client Request: /{label=$5}
       /^totals:/ && label != "" {
         print label, $2
         if (label == "after-new-chunk" || label == "other-steady") print "steady-all", $2
       }' "$f"
done | sort -k1,1 -k2,2n | awk '
  { n[$1]++; v[$1, n[$1]] = $2 }
  END {
    base = v["baseline", 1]
    printf "%-16s %6s %12s %7s %12s %7s %12s %7s\n", "passes", "count", "median Ir", "ratio",
      "99th pct Ir", "ratio", "most Ir", "ratio"
    for (label in n) {
      median = v[label, int((n[label] + 1) / 2)]
      p99 = v[label, int(n[label] * 0.99 + 0.999)]
      most = v[label, n[label]]
      printf "%-16s %6d %12d %6.2fx %12d %6.2fx %12d %6.2fx\n", label, n[label], median,
        median / base, p99, p99 / base, most, most / base
    }
  }'
