#!/usr/bin/env bash
# Start-up to the first frame of the real game in a private Xvfb, beside a
# minimal SDL program that opens, fills and shows a window of the same size
# (bench/StartupBench.cpp), taken in turn.
#
# Usage: tools/startup-bench.sh path/to/fathomdrift path/to/StartupBench [runs [game options...]]
set -uo pipefail
bin=${1:?usage: startup-bench.sh path/to/fathomdrift path/to/StartupBench [runs]}
bench=${2:?usage: startup-bench.sh path/to/fathomdrift path/to/StartupBench [runs]}
runs=${3:-7}
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
case "$bench" in /*) ;; *) bench="$PWD/$bench" ;; esac
. "$repo/tests/e2e/lib.sh"
. "$repo/tests/e2e/panels.sh"
e2e_start_xvfb
make_layout "$E2E_TMP/game"
cd "$E2E_TMP/game/build" || e2e_fail "no layout"
shift 3 2>/dev/null || shift $#
SDL_VIDEODRIVER=x11 TMPDIR="$E2E_TMP" "$bench" "$bin" "$runs" "$@"
echo "(load $(cut -d' ' -f1 /proc/loadavg))"
