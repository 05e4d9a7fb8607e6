#!/usr/bin/env bash
# Installs what the game's tools need on Debian 12 and 13 (and so Ubuntu
# 24.04), and puts the font in
# place. Each need is checked on its own, by the command or file that does
# the job, and apt is asked only for the packages whose job nothing on the
# machine does yet: a node and npm from outside Debian count as present.
# Quiet and quick when everything is already there.
#
# Usage: tools/setup.sh [SET...]   (default: test)
#   play      building and playing (tools/play.sh)
#   test      that and what the tests, benchmarks and fuzz replays need
#             (tools/test.sh, tools/bench.sh, tools/long-tests.sh)
#   web       building the page with emscripten (tools/web.sh)
#   web-test  that and the page's browser tests (tools/web-test.sh)
#   package   building and checking the Debian package (tools/make-deb.sh,
#             tools/package-test.sh)
#   windows   cross-building for Windows and running it under wine
#             (tools/windows.sh); Debian's source packages need a deb-src
#             line, which tools/windows.sh adds
#   chroot    running the tests on another Debian release (tools/test-on.sh)
#   board     building and serving the board with the page (tools/board.sh):
#             play, web and the board server's libraries
#   --list    print the packages missing here, install nothing
# FATHOMDRIFT_SETUP_ROOT, for the set-up's own test, is put before every
# file checked.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sysroot=${FATHOMDRIFT_SETUP_ROOT:-}
font_src=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf

# One need a line: the check, then the Debian package that meets it.
#   cmd:NAME   a command on PATH          file:PATH  a file
#   glob:PAT   any file matching PAT      py:MOD     Debian's python3 imports MOD
#   sdl12-compat:  SDL 1.2 as sdl12-compat, the system's or one beside it
#   clang-rt:  the fuzzer runtime of the clang++ on PATH; its package is the
#              one of that clang's major version (the default one's without
#              a clang)
play_needs=(
  "cmd:g++ build-essential"
  "cmd:make build-essential"
  "cmd:cmake cmake"
  "cmd:pkg-config pkg-config"
  "file:/usr/include/SDL/SDL.h libsdl1.2-dev"
  "file:/usr/include/SDL/SDL_image.h libsdl-image1.2-dev"
  "file:/usr/include/SDL/SDL_ttf.h libsdl-ttf2.0-dev"
  "file:/usr/include/SDL/SDL_mixer.h libsdl-mixer1.2-dev"
  "file:/usr/include/X11/Xlib.h libx11-dev"
  # Board sending (board= in settings.ini); the game builds without it.
  "glob:/usr/include/*/curl/curl.h libcurl4-openssl-dev"
  "file:$font_src fonts-noto-core"
)
# The board server (board/): HTTP, its stores, its hashes, its page files'
# compression.
board_needs=(
  "file:/usr/include/httplib.h libcpp-httplib-dev"
  "file:/usr/include/sqlite3.h libsqlite3-dev"
  "file:/usr/include/postgresql/libpq-fe.h libpq-dev"
  "file:/usr/include/openssl/evp.h libssl-dev"
  "file:/usr/include/zlib.h zlib1g-dev"
)
test_needs=(
  "cmd:ccache ccache"
  "cmd:ld.lld lld"
  "file:/usr/include/gtest/gtest.h libgtest-dev"
  "file:/usr/include/benchmark/benchmark.h libbenchmark-dev"
  "file:/usr/include/SDL/SDL_gfxPrimitives.h libsdl-gfx1.2-dev"
  # The presenter benchmark's reference scaler (bench/PresentBench.cpp).
  "file:/usr/include/pixman-1/pixman.h libpixman-1-dev"
  "cmd:clang++ clang"
  "clang-rt: libclang-rt-dev"
  "cmd:valgrind valgrind"
  "cmd:stress-ng stress-ng"
  "cmd:Xvfb xvfb"
  "cmd:xdotool xdotool"
  "cmd:xprop x11-utils"
  "cmd:xwininfo x11-utils"
  "cmd:convert imagemagick"
  "cmd:import imagemagick"
  "py:cairo python3-cairo"
  "cmd:oggenc vorbis-tools"
  "file:/usr/include/stb/stb_image.h libstb-dev"
  # The Wayland test: a headless compositor, and SDL 1.2 over SDL2 (the
  # system's own, or Debian 12's sdl12-compat beside the classic library).
  "cmd:weston weston"
  "sdl12-compat: libsdl1.2-compat"
  # The board server and its tests (docs/BOARD.md): a PostgreSQL server of
  # the tests' own beside SQLite.
  "${board_needs[@]}"
  "glob:/usr/lib/postgresql/*/bin/initdb postgresql"
  "cmd:runuser util-linux"
  # The board's end-to-end test asks the board what it lists.
  "cmd:curl curl"
  # The install files' checks (tests/dist_test.sh).
  "cmd:desktop-file-validate desktop-file-utils"
  "cmd:appstreamcli appstream"
  "cmd:man man-db"
  "cmd:groff groff-base"
)
web_needs=(
  "cmd:cmake cmake"
  "cmd:emcc emscripten"
  "cmd:oggenc vorbis-tools"
  "cmd:node nodejs"
  "file:/usr/include/SDL/SDL.h libsdl1.2-dev"
  "file:/usr/include/SDL/SDL_image.h libsdl-image1.2-dev"
  "file:/usr/include/SDL/SDL_ttf.h libsdl-ttf2.0-dev"
  "file:/usr/include/SDL/SDL_mixer.h libsdl-mixer1.2-dev"
  "file:/usr/include/stb/stb_truetype.h libstb-dev"
  "file:$font_src fonts-noto-core"
)
web_test_needs=(
  "chromium:chromium chromium"
  # A node from outside Debian brings its own npm; Debian's would clash.
  "cmd:npm npm"
)
windows_needs=(
  "cmd:cmake cmake"
  "cmd:make build-essential"
  "cmd:x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix"
  "cmd:x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "cmd:dpkg-source dpkg-dev"
  "cmd:zip zip"
  "cmd:unzip unzip"
  "cmd:wine wine"
  "file:/usr/lib/wine/wine64 wine64"
  "file:$font_src fonts-noto-core"
  "file:/usr/src/googletest/CMakeLists.txt googletest"
  "cmd:Xvfb xvfb"
  "cmd:xdotool xdotool"
  "cmd:import imagemagick"
  # The end-to-end run's screenshot tool and window geometry.
  "cmd:xwininfo x11-utils"
  "file:/usr/include/X11/Xlib.h libx11-dev"
)
chroot_needs=(
  "cmd:debootstrap debootstrap"
  "cmd:unshare util-linux"
  "cmd:ip iproute2"
)
package_needs=(
  "cmd:dpkg-buildpackage dpkg-dev"
  "cmd:dh debhelper"
  "cmd:lintian lintian"
)

list_only=0
sets=()
for arg in "$@"; do
  case "$arg" in
  --list) list_only=1 ;;
  play | test | web | web-test | package | windows | chroot | board) sets+=("$arg") ;;
  *)
    echo "usage: tools/setup.sh [play|test|web|web-test|package|windows|chroot|board]... [--list]" >&2
    exit 64
    ;;
  esac
done
[ ${#sets[@]} -gt 0 ] || sets=(test)

needs=()
for set in "${sets[@]}"; do
  case "$set" in
  play) needs+=("${play_needs[@]}") ;;
  test) needs+=("${play_needs[@]}" "${test_needs[@]}") ;;
  web) needs+=("${web_needs[@]}") ;;
  web-test) needs+=("${web_needs[@]}" "${web_test_needs[@]}") ;;
  package) needs+=("${play_needs[@]}" "${package_needs[@]}") ;;
  windows) needs+=("${windows_needs[@]}") ;;
  chroot) needs+=("${chroot_needs[@]}") ;;
  board) needs+=("${play_needs[@]}" "${web_needs[@]}" "${board_needs[@]}") ;;
  esac
done

# The resource folder of the clang++ on PATH, empty without one.
clang_resources() { clang++ -print-resource-dir 2>/dev/null || true; }

met() {
  local check=$1 resources
  case "$check" in
  cmd:*) command -v "${check#cmd:}" >/dev/null 2>&1 ;;
  file:*) [ -e "$sysroot${check#file:}" ] ;;
  glob:*) compgen -G "$sysroot${check#glob:}" >/dev/null ;;
  # Debian's python3-* modules are for Debian's python3, whatever else is on PATH.
  py:*) [ -x "$sysroot/usr/bin/python3" ] && "$sysroot/usr/bin/python3" -c "import ${check#py:}" >/dev/null 2>&1 ;;
  # The browser tests take $CHROMIUM where it names one.
  chromium:*) [ -n "${CHROMIUM:-}" ] && [ -x "$CHROMIUM" ] || command -v chromium >/dev/null 2>&1 ;;
  sdl12-compat:)
    compgen -G "$sysroot/usr/lib/*/sdl12-compat/libSDL-1.2.so.0" >/dev/null ||
      compgen -G "$sysroot/usr/lib/*/libSDL-1.2.so.1.2.[5-9][0-9]*" >/dev/null
    ;;
  # LLVM puts it in lib/linux/ (Debian 12, 13) or in a folder per target.
  clang-rt:)
    resources=$(clang_resources)
    [ -n "$resources" ] &&
      compgen -G "$sysroot$resources/lib/*/libclang_rt.fuzzer*.a" >/dev/null
    ;;
  *) return 1 ;;
  esac
}

# The package that meets a need; for the clang runtime the one of the
# installed clang's version (libclang-rt-19-dev beside clang 19), else the
# default clang's, which comes with it.
package_of() {
  local check=$1 package=$2 major
  if [ "$check" = clang-rt: ]; then
    major=$(clang++ -dumpversion 2>/dev/null | cut -d. -f1 || true)
    [[ "$major" =~ ^[0-9]+$ ]] && package=libclang-rt-$major-dev
  fi
  echo "$package"
}

missing=()
for need in "${needs[@]}"; do
  check=${need%% *}
  met "$check" && continue
  package=$(package_of "$check" "${need#* }")
  [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
done

if ((list_only)); then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  apt_install() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
  }
  "${sudo[@]}" apt-get update -qq || echo "setup: apt-get update failed; trying the package lists there are"
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! apt_install "${missing[@]}" >"$log" 2>&1; then
    # One refusal must not hide what else could be installed: each package
    # again on its own, and one line for each that apt refuses, with why.
    refused=0
    for package in "${missing[@]}"; do
      if ! apt_install "$package" >"$log" 2>&1; then
        why=$(grep -E '^(E:| [^ ].*: )' "$log" | grep -v 'held broken packages' | head -n 1 |
          sed -E 's/^ +//')
        [ -n "$why" ] || why=$(grep -E '^E:' "$log" | head -n 1)
        echo "setup: apt-get refused $package: ${why:-no reason given (exit status)}" >&2
        refused=1
      fi
    done
    [ "$refused" = 0 ] || exit 1
  fi
fi

# The game and its tests read the font from resources/ (gitignored).
font_dst="$root/resources/NotoSans-Regular.ttf"
if [ -f "$sysroot$font_src" ] && ! cmp -s "$sysroot$font_src" "$font_dst" 2>/dev/null; then
  cp "$sysroot$font_src" "$font_dst"
fi
