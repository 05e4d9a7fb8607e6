#!/usr/bin/env bash
# What the real game takes from the machine: the Release binary in a private
# Xvfb, 15 s in the menu, 15 s playing and 15 s paused (FATHOMDRIFT_LOOP_SECONDS
# changes the span). For each: the game's and the X server's share of one
# core (user + system time from /proc/PID/stat over wall time), how often
# the game's main thread went to sleep and woke (its context switches a
# second, /proc/PID/status) and the load average at the end; while playing also the window updates a second and
# the gaps between them (the game's own count, FATHOMDRIFT_UPDATE_LOG: one
# monotonic timestamp per non-empty SDL_UpdateRects).
#
# Usage: tools/loop-bench.sh [--sdls] path/to/fathomdrift [extra game options...]
#   --sdls  the same, once for each SDL 1.2 here: the game's own, and each
#           sdl12-compat beside it (/usr/lib/*/sdl12-compat, Debian's
#           libsdl1.2-compat), then the game's shares side by side, as
#           multiples of the classic SDL 1.2.15's where that is one of them;
#           FATHOMDRIFT_LOOP_SDLS adds folders holding other SDL 1.2 builds.
# FATHOMDRIFT_LOOP_LIBRARY, a folder, is put before the game's library path.
# E2E_SCREEN sets Xvfb's screen (1280x1024x24 by default). With --fullscreen
# the playfield is scaled, where the panels' checks (made for 1x) do not
# hold: the script then gives each step two seconds instead.
set -uo pipefail
if [ "${1:-}" = --sdls ]; then
  shift
  self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
  bin=${1:?usage: loop-bench.sh --sdls path/to/fathomdrift [options]}
  out=$(mktemp -d "${TMPDIR:-/tmp}/loop-bench.XXXXXX")
  trap 'rm -rf "$out"' EXIT
  libraries=("")
  for dir in /usr/lib/*/sdl12-compat ${FATHOMDRIFT_LOOP_SDLS:-}; do
    [ -e "$dir/libSDL-1.2.so.0" ] && libraries+=("$dir")
  done
  names=()
  for library in "${libraries[@]}"; do
    # The version the library itself reports (1.2.50 and later: sdl12-compat).
    name=$(LD_LIBRARY_PATH=$library python3 -c 'import ctypes
sdl = ctypes.CDLL("libSDL-1.2.so.0")
sdl.SDL_Linked_Version.restype = ctypes.POINTER(ctypes.c_uint8 * 3)
v = sdl.SDL_Linked_Version().contents
print(("sdl12-compat " if v[2] >= 50 else "SDL ") + ".".join(map(str, v)))')
    names+=("$name")
    echo "== $name${library:+ (LD_LIBRARY_PATH=$library)}"
    FATHOMDRIFT_LOOP_LIBRARY=$library bash "$self" "$@" | tee "$out/${#names[@]}.txt"
  done
  echo "== the game's share of a core, side by side"
  python3 - "$out" "${names[@]}" <<'PY'
import re, sys
out, names = sys.argv[1], sys.argv[2:]
rows = {}
for i, name in enumerate(names, 1):
    for line in open(f"{out}/{i}.txt"):
        m = re.match(r"(menu|playing|paused) +game +([0-9.]+) %", line)
        if m:
            rows.setdefault(m.group(1), {})[name] = float(m.group(2))
classic = next((n for n in names if n.startswith("SDL ")), None)
print(f"{'':<8}" + "".join(f"{n:>22}" for n in names))
for state in ("menu", "playing", "paused"):
    cells = []
    for n in names:
        v = rows.get(state, {}).get(n)
        if v is None:
            cells.append(f"{'?':>22}")
            continue
        base = rows.get(state, {}).get(classic) if classic else None
        ratio = f" ({v / base:.1f}x)" if base and n != classic else ""
        cells.append(f"{f'{v:.1f} %{ratio}':>22}")
    print(f"{state:<8}" + "".join(cells))
PY
  exit 0
fi
bin=${1:?usage: loop-bench.sh path/to/fathomdrift [options]}
shift
span=${FATHOMDRIFT_LOOP_SECONDS:-15}
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
. "$repo/tests/e2e/lib.sh"
. "$repo/tests/e2e/panels.sh"
# A stall pause on a loaded machine would end the playing span early.
e2e_no_stall_pause

now_us() { python3 -c 'import time; print(time.monotonic_ns() // 1000)'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The main thread's sleeps: each voluntary switch is one rest that ended.
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# measure NAME: the shares over the span, one line; leaves the span's
# monotonic bounds in $span_from and $span_to.
measure() {
    local game0 x0 w0 game1 x1 w1
    game0=$(cpu_ticks "$E2E_GAME_PID") x0=$(cpu_ticks "$E2E_XVFB_PID") w0=$(wakes "$E2E_GAME_PID")
    span_from=$(now_us)
    sleep "$span"
    game1=$(cpu_ticks "$E2E_GAME_PID") x1=$(cpu_ticks "$E2E_XVFB_PID") w1=$(wakes "$E2E_GAME_PID")
    span_to=$(now_us)
    python3 - "$1" "$hz" "$span_from" "$span_to" "$game0" "$game1" "$x0" "$x1" "$w0" "$w1" \
        "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import sys
name, hz, t0, t1, g0, g1, x0, x1, w0, w1, load = sys.argv[1:]
wall = (int(t1) - int(t0)) / 1e6
share = lambda a, b: 100.0 * (int(b) - int(a)) / int(hz) / wall
print(f"{name:<8} game {share(g0, g1):5.1f} % of a core   X server {share(x0, x1):5.1f} %"
      f"   wakes {(int(w1) - int(w0)) / wall:5.0f}/s   ({wall:.1f} s, load {load})")
PY
}

scaled=0
for option in "$@"; do [ "$option" = --fullscreen ] && scaled=1; done
# wait_panel, or a fixed wait where the panels cannot be recognised.
settle() {
    if [ "$scaled" = 1 ]; then sleep 2; else wait_panel "$@" >/dev/null 2>&1; fi
}

e2e_start_xvfb
make_layout "$E2E_TMP/game"
export FATHOMDRIFT_UPDATE_LOG="$E2E_TMP/updates.log"
cd "$E2E_TMP/game/build" || e2e_fail "no layout"
SDL_VIDEODRIVER=x11 LD_LIBRARY_PATH="${FATHOMDRIFT_LOOP_LIBRARY:+$FATHOMDRIFT_LOOP_LIBRARY${LD_LIBRARY_PATH:+:}}${LD_LIBRARY_PATH:-}" \
    "$bin" "$@" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
E2E_GAME_PID=$!
win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
e2e_pointer_over "$win"
settle main_panel start || exit 1
sleep 1
echo "The game in Xvfb ($(nproc) cores, screen ${E2E_SCREEN:-1280x1024x24}), options: ${*:-none}"
measure menu

e2e_key p
settle no_main_panel play || exit 1
# Steered as a player would (up a little every second), so the run lasts;
# R (a restart, only after a crash) keeps the span mostly play.
(xdotool keydown Up; while :; do sleep 1; xdotool key f r; done) &
steer=$!
measure playing
kill "$steer"
wait "$steer" 2>/dev/null
xdotool keyup Up
play_from=$span_from play_to=$span_to
shot=$(screenshot after-play)
if [ "$scaled" = 0 ] && crashed_panel "$shot" 2>/dev/null; then
    echo "(the run ended during the span: the figures include game-over time)"
    e2e_key r
    settle no_crashed_panel restart || exit 1
fi

e2e_key p
settle paused_panel pause || exit 1
sleep 1
measure paused

e2e_key Escape
e2e_wait_exit "$E2E_DEADLINE" || e2e_fail "the game did not end after Escape"
python3 - "$FATHOMDRIFT_UPDATE_LOG" "$play_from" "$play_to" <<'PY'
import sys
path, t0, t1 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
try:
    open(path).close()
except OSError:
    print("playing  window updates not counted (a game without FATHOMDRIFT_UPDATE_LOG)")
    sys.exit(0)
moments = [int(line) for line in open(path) if line.strip()]
inside = [m for m in moments if t0 <= m <= t1]
gaps = sorted((b - a) / 1000.0 for a, b in zip(inside, inside[1:]))
if not gaps:
    print("playing: no window updates counted")
    sys.exit(1)
p99 = gaps[min(len(gaps) - 1, int(0.99 * len(gaps)))]
rate = len(inside) / ((t1 - t0) / 1e6)
print(f"playing  {rate:.1f} window updates a second; gap median {gaps[len(gaps) // 2]:.1f} ms,"
      f" 99th percentile {p99:.1f} ms, longest {gaps[-1]:.1f} ms")
PY
