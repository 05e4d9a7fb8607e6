#!/usr/bin/env bash
# The real binary's start-up failure: without a usable video driver it ends
# at once with exit code 1 and one line naming SDL's error.
set -uo pipefail
bin=${1:?usage: startup_test.sh path/to/fathomdrift}
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-e2e.XXXXXX")
trap e2e_cleanup EXIT

code=0
SDL_VIDEODRIVER=no-such-driver timeout 20 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
e2e_expect_equal "exit code without a video driver" 1 "$code"
grep -Eq '^Unable to init SDL: .+$' "$E2E_TMP/err" || e2e_fail "no start-up message: $(cat "$E2E_TMP/err")"
e2e_expect_equal "stderr lines" 1 "$(wc -l <"$E2E_TMP/err")"
echo "e2e: startup test passed"
