#!/usr/bin/env bash
# The page's tests: builds it into build-web/ (tools/web.sh), then runs the
# browser tests in Debian's headless Chromium (the board's against a real
# fathomdrift-board, built into build-board/) and the replay under node, whose
# lines must be the desktop's (tests/web/replay-trace.txt). Installs what is
# missing first (tools/setup.sh web-test: chromium and the page's build
# tools; tools/setup.sh board for the board server; puppeteer-core from npm
# into tests/web/).
# Prints PASS or FAIL; exits non-zero on failure.
#   tools/web-test.sh [--figures]   (--figures also prints the page's figures)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
figures=()
[ "${1:-}" = --figures ] && figures=(--figures)

fail() {
  echo "FAIL web: $*"
  exit 1
}

tools/setup.sh web-test board || fail "cannot install what the page's tests need"
tools/web.sh --build-only || fail "the page did not build"

if [ ! -f tests/web/node_modules/puppeteer-core/package.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || fail "cannot install puppeteer-core"
fi

status=0
echo "== the page's server: the page's own files only"
node tests/web/serve-test.js || status=1
echo "== the page in headless Chromium"
node tests/web/browser-test.js build-web "${figures[@]}" || status=1
echo "== the page on phones and tablets: fit and touch"
node tests/web/touch-test.js build-web || status=1
echo "== the page offline, updated, and on a slow link"
node tests/web/offline-test.js build-web || status=1
echo "== a game pad in the page"
node tests/web/gamepad-test.js build-web || status=1
echo "== the page at rest: nothing drawn when nothing changes"
node tests/web/rest-test.js build-web "${figures[@]}" || status=1
echo "== the additions in the page: a prompt, the pause's exits, Classic from the store"
node tests/web/additions-test.js build-web || status=1
echo "== the page's store, restarts and missing files"
node tests/web/store-test.js build-web || status=1
echo "== the page's settings: the panel, the levels, the sound control, lasting storage"
node tests/web/settings-test.js build-web || status=1

echo "== the page served by a real board: a daily dive sent and listed, one kept offline and sent later"
# The board server and the game it replays with, in build-board/ as
# tools/board.sh configures it (the other trees may be building beside).
board_tree() {
  local launcher=()
  command -v ccache >/dev/null &&
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-board -DCMAKE_BUILD_TYPE=Release -DFATHOMDRIFT_TESTS=OFF "${launcher[@]}" >/dev/null &&
    cmake --build build-board -j"$(($(nproc) < 6 ? $(nproc) : 6))" --target fathomdrift fathomdrift-board >/dev/null &&
    [ -x build-board/fathomdrift-board ]
}
if board_tree; then
  node tests/web/board-test.js build-web build-board || status=1
else
  echo "FAIL the board server did not build (tools/board.sh --build-only says why)"
  status=1
fi

echo "== the replay under node against the desktop's"
trace=$(mktemp -d /tmp/fathomdrift-web-XXXXXX)
trap 'rm -rf "$trace"' EXIT
(cd build-web && node fathomdrift_replay.js) >"$trace/out" 2>"$trace/err"
grep -v -e '^Free font' "$trace/out" >"$trace/page"
grep -v '^#' tests/web/replay-trace.txt >"$trace/desktop"
if diff -u "$trace/desktop" "$trace/page"; then
  echo "PASS the replay gives the desktop's run and screen (texts aside)"
else
  echo "FAIL the replay under node differs from the desktop's"
  cat "$trace/err"
  status=1
fi

echo "== run files verified under node as on the desktop"
runs=tests/web/runs
verify_node() { (cd build-web && node fathomdrift_verify.js "$1") 2>"$trace/verify-err"; }
# minute: format version 1; pause-exits: version 2, the pause's R and M taken.
for fixture in minute pause-exits; do
  verify_node "../$runs/$fixture.fdrun" >"$trace/verify"
  code=$?
  if [ "$code" -eq 0 ] && diff -u "$runs/$fixture.verify" "$trace/verify"; then
    echo "PASS the run file $fixture verifies under node with the desktop's answer"
  else
    echo "FAIL the run file $fixture under node (exit $code) differs from the desktop's answer"
    cat "$trace/verify-err"
    status=1
  fi
done
sed 's/^points=.*/points=99/' "$runs/minute.fdrun" >"$trace/altered.fdrun"
head -c 300 "$runs/minute.fdrun" >"$trace/cut.fdrun"
for expected in "altered 1" "cut 65"; do
  set -- $expected
  verify_node "$trace/$1.fdrun" >/dev/null
  code=$?
  if [ "$code" -eq "$2" ] && [ "$(wc -l <"$trace/verify-err")" -eq 1 ]; then
    echo "PASS a $1 run file under node: exit $code, one line"
  else
    echo "FAIL a $1 run file under node: exit $code (not $2)"
    cat "$trace/verify-err"
    status=1
  fi
done

# The run the page played and offered for download (store-test.js left it),
# verified by the page's build and, where it is built, by the desktop's.
if [ -f build-web/page-run.fdrun ]; then
  verify_node "page-run.fdrun" >"$trace/page-run"
  code=$?
  desktop_code=0
  if [ -x build/fathomdrift ]; then
    (cd build && ./fathomdrift --verify ../build-web/page-run.fdrun) >"$trace/page-run-desktop" 2>>"$trace/verify-err"
    desktop_code=$?
    cmp -s "$trace/page-run" "$trace/page-run-desktop" || desktop_code=1
  fi
  if [ "$code" -eq 0 ] && [ "$desktop_code" -eq 0 ]; then
    echo "PASS the page's downloaded run verifies under node and on the desktop alike"
  else
    echo "FAIL the page's downloaded run: node exit $code, desktop exit $desktop_code"
    cat "$trace/verify-err"
    status=1
  fi
fi

if ((${#figures[@]})); then
  echo "== the page's pass under node: the same scripted passes every run"
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  if cmake --build build-web --target fathomdrift_pagebench >/dev/null; then
    (cd build-web && node fathomdrift_pagebench.js | grep -v '^Free font' | sed 's/^/FIGURE /')
  else
    echo "FAIL the page's bench did not build"
    status=1
  fi
fi

if ((status)); then
  echo "FAIL web"
  exit 1
fi
echo "PASS web"
