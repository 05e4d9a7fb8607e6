#!/usr/bin/env bash
# Memcheck of the scripted session on the dummy video driver: no memory
# error and no byte definitely or indirectly lost, apart from what SDL and
# the libraries under it hold on purpose (tests/valgrind/sdl.supp, each entry
# with its reason). Run from the build directory (beside resources/).
# Usage: memcheck.sh path/to/ScriptedSession
set -uo pipefail
bin=${1:?usage: memcheck.sh path/to/ScriptedSession}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v valgrind >/dev/null || { echo "memcheck: valgrind is missing (run tools/setup.sh)" >&2; exit 1; }
log=$(mktemp "${TMPDIR:-/tmp}/fathomdrift-memcheck.XXXXXX")
trap 'rm -f "$log"' EXIT

code=0
SDL_VIDEODRIVER=dummy valgrind --tool=memcheck --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=99 --num-callers=40 --suppressions="$here/sdl.supp" \
    --log-file="$log" "$bin" || code=$?
grep -E 'in use at exit|All heap blocks|ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$log" |
    sed 's/^==[0-9]*== */memcheck: /'
if [ "$code" -ne 0 ]; then
    cat "$log" >&2
    [ "$code" -eq 99 ] && echo "memcheck: FAIL: memory errors or leaks (above)" >&2 ||
        echo "memcheck: FAIL: the session failed (exit code $code)" >&2
    exit 1
fi
grep -q 'ERROR SUMMARY: 0 errors' "$log" || { cat "$log" >&2; exit 1; }
echo "memcheck: passed"
