#!/usr/bin/env bash
# The real binary's start-up failures: without a usable video driver it ends
# at once with exit code 1 and one line naming SDL's error; without a class
# picture it ends in order with exit code 3 and a line naming the file.
# Run from the build directory (beside resources/).
set -uo pipefail
bin=$(realpath "${1:?usage: startup_test.sh path/to/fathomdrift}")
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-e2e.XXXXXX")
trap e2e_cleanup EXIT

code=0
SDL_VIDEODRIVER=no-such-driver timeout 20 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
e2e_expect_equal "exit code without a video driver" 1 "$code"
grep -Eq '^Unable to init SDL: .+$' "$E2E_TMP/err" || e2e_fail "no start-up message: $(cat "$E2E_TMP/err")"
e2e_expect_equal "stderr lines" 1 "$(wc -l <"$E2E_TMP/err")"

# A copy of the layout (build/ beside resources/) without coin.png.
layout="$E2E_TMP/layout"
mkdir -p "$layout/build"
cp -r ../resources "$layout/resources" || e2e_fail "no ../resources beside $(pwd)"
rm -f "$layout/resources/coin.png" "$layout/resources/highscore.log"
code=0
(cd "$layout/build" && SDL_VIDEODRIVER=dummy timeout 20 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err") ||
    code=$?
e2e_expect_equal "exit code without coin.png" 3 "$code"
grep -Fq "../resources/coin.png" "$E2E_TMP/err" ||
    e2e_fail "no message naming coin.png: $(cat "$E2E_TMP/err")"
echo "e2e: startup test passed"
