#!/usr/bin/env bash
# Installs what the game needs on Debian 12 and puts the font in place.
# Quiet and quick when everything is already there.
#
# Usage: tools/setup.sh [play|test]
#   play  what building and playing need (tools/play.sh uses this)
#   test  that and everything the tests, benchmarks and the package need
#         (the default, so tools/test.sh and CI get everything)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
need=${1:-test}

play_packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev libx11-dev
  fonts-noto-core
)
test_packages=(
  ccache
  googletest libgtest-dev libbenchmark-dev libsdl-gfx1.2-dev
  clang libclang-rt-14-dev valgrind stress-ng
  xvfb xdotool x11-utils imagemagick
  python3-cairo vorbis-tools libstb-dev
  # The Debian package and the checks of the install files.
  dpkg-dev debhelper lintian desktop-file-utils appstream man-db groff-base
)

case "$need" in
play) packages=("${play_packages[@]}") ;;
test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: tools/setup.sh [play|test]" >&2
  exit 64
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

font_src=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
font_dst="$root/resources/NotoSans-Regular.ttf"
if ! cmp -s "$font_src" "$font_dst" 2>/dev/null; then
  cp "$font_src" "$font_dst"
fi
