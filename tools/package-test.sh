#!/usr/bin/env bash
# The Debian package on this machine: builds it twice from the same tree
# (tools/make-deb.sh: dpkg-buildpackage, lintian) and checks that the two
# builds are byte-identical; installs it with dpkg, runs the installed game
# from / as a user who is not root, with a fresh home (--version, then a
# short headless start that must make its record folder and say nothing),
# removes and purges it; a player's record survives.
# Needs root (or sudo); installs what is missing first (tools/setup.sh
# package).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
"$root/tools/setup.sh" package
if dpkg-query -W -f='${Status}' fathomdrift 2>/dev/null | grep -q "install ok installed"; then
  echo "package test: fathomdrift is already installed here; not touching it" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-package.XXXXXX")
# The player reaches the home inside it.
chmod 0755 "$work"
cleanup() {
  if dpkg-query -W -f='${Status}' fathomdrift 2>/dev/null | grep -q "install ok"; then
    $sudo dpkg --purge fathomdrift >/dev/null || true
  fi
  $sudo rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() { echo "package test: FAIL: $*" >&2; status=1; }

"$root/tools/make-deb.sh" "$work/first"
"$root/tools/make-deb.sh" "$work/second"
deb=$(ls "$work"/first/fathomdrift_*.deb)
echo "== the two builds, byte for byte"
for file in "$work"/first/*.deb; do
  if cmp "$file" "$work/second/$(basename "$file")"; then
    echo "identical: $(basename "$file") ($(sha256sum <"$file" | cut -c1-16))"
  else
    fail "$(basename "$file") differs between two builds of the same tree"
  fi
done
version=$(dpkg-deb -f "$deb" Version)

echo "== install with dpkg"
$sudo dpkg -i "$deb"

# A player who is not root, with a fresh home.
home="$work/home"
mkdir -p "$home"
player=nobody
$sudo chown "$player" "$home"
runuser=$(PATH="$PATH:/usr/sbin:/sbin" command -v runuser)
# runuser sets the player's own HOME; the fresh one is set after it.
as_player() { (cd / && $sudo env -i PATH=/usr/games:/usr/bin:/bin "$runuser" -u "$player" -- env HOME="$home" "$@"); }

got=$(as_player fathomdrift --version) || fail "--version exited $?"
[ "$got" = "fathomdrift $version" ] || fail "--version printed '$got'"
echo "from /: $got"

# A few seconds of the installed game on the dummy drivers: it must find its
# pictures and font and make the record folder, and say nothing.
code=0
as_player env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 4 fathomdrift \
  >"$work/game.out" 2>"$work/game.err" || code=$?
[ "$code" = 124 ] || fail "the installed game ended early with $code: $(cat "$work/game.err")"
[ -d "$home/.local/share/fathomdrift" ] || fail "no record folder in the home"
[ ! -s "$work/game.err" ] || fail "the game complained: $(cat "$work/game.err")"

# A record from earlier play, then the package goes.
printf '[HIGHSCORE]\ndistance=815\npoints=12\ntime=01:05\n' |
  $sudo tee "$home/.local/share/fathomdrift/highscore.log" >/dev/null
echo "== remove and purge"
$sudo dpkg -r fathomdrift
$sudo dpkg --purge fathomdrift
[ ! -e /usr/games/fathomdrift ] || fail "the executable is still there"
[ ! -e /usr/share/fathomdrift ] || fail "the data folder is still there"
grep -q '^points=12$' "$home/.local/share/fathomdrift/highscore.log" || fail "the record is gone"
[ "$status" = 0 ] && echo "package test: passed ($(du -k "$deb" | cut -f1) KiB, $(dpkg-deb -f "$deb" Installed-Size) KiB installed)"
exit "$status"
