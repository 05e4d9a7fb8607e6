#!/usr/bin/env bash
# The Debian package on this machine: builds it (tools/make-deb.sh), installs
# it with dpkg, runs the installed game from / (--version, then a short
# headless start with a scratch home that must get its record folder), and
# removes it again; a player's record survives the removal.
# Needs root (or sudo) and the package's dependencies already installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if dpkg-query -W -f='${Status}' fathomdrift 2>/dev/null | grep -q "install ok installed"; then
  echo "package test: fathomdrift is already installed here; not touching it" >&2
  exit 1
fi

out=$(mktemp -d)
home=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' fathomdrift 2>/dev/null | grep -q "install ok"; then
    $sudo dpkg --purge fathomdrift >/dev/null || true
  fi
  rm -rf "$out" "$home"
}
trap cleanup EXIT

"$root/tools/make-deb.sh" "$out"
deb=$(ls "$out"/fathomdrift_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "== install with dpkg"
$sudo dpkg -i "$deb"

status=0
fail() { echo "package test: FAIL: $*" >&2; status=1; }
got=$(cd / && env PATH="/usr/games:$PATH" fathomdrift --version) || fail "--version exited $?"
[ "$got" = "fathomdrift $version" ] || fail "--version printed '$got'"
echo "from /: $got"

# A few seconds of the installed game on the dummy driver, as a player with
# a fresh home: it must find its pictures and font and make the record folder.
code=0
(cd / && HOME="$home" SDL_VIDEODRIVER=dummy timeout 4 /usr/games/fathomdrift \
  >"$out/game.out" 2>"$out/game.err") || code=$?
[ "$code" = 124 ] || fail "the installed game ended early with $code: $(cat "$out/game.err")"
[ -d "$home/.local/share/fathomdrift" ] || fail "no record folder in the home"
[ ! -s "$out/game.err" ] || fail "the game complained: $(cat "$out/game.err")"

# A record from earlier play, then the package goes.
printf '[HIGHSCORE]\ndistance=815\npoints=12\ntime=01:05\n' >"$home/.local/share/fathomdrift/highscore.log"
echo "== remove and purge"
$sudo dpkg -r fathomdrift
$sudo dpkg --purge fathomdrift
[ ! -e /usr/games/fathomdrift ] || fail "the executable is still there"
[ ! -e /usr/share/fathomdrift ] || fail "the data folder is still there"
grep -q '^points=12$' "$home/.local/share/fathomdrift/highscore.log" || fail "the record is gone"
[ "$status" = 0 ] && echo "package test: passed ($(du -k "$deb" | cut -f1) KiB, $(dpkg-deb -f "$deb" Installed-Size) KiB installed)"
exit "$status"
