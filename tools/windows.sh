#!/usr/bin/env bash
# Fathomdrift for Windows (x64), cross-built here with Debian's mingw-w64:
#   1. installs what is missing (tools/setup.sh windows: mingw-w64, wine,
#      zip; a deb-src line for Debian's own mirror);
#   2. builds SDL 1.2.15, SDL_image (PNG), SDL_ttf (FreeType), SDL_mixer
#      (Ogg Vorbis) and zlib, libpng, FreeType, libogg, libvorbis from
#      Debian's source packages into a cache that outlives the build tree,
#      keyed by the sources' versions and this recipe's revision;
#   3. builds the game (build-windows/, cmake/windows-toolchain.cmake) and
#      leaves build-windows/fathomdrift-<version>-windows-x64.zip.
# Nothing is fetched but from Debian's mirror. The same tree gives the same
# zip, byte for byte.
#
#   tools/windows.sh               the zip
#   tools/windows.sh --setup-only  only what is missing installed, the sources' line
#   tools/windows.sh --deps-only   the cache of libraries, printed
#   tools/windows.sh --test        the zip, then the unit, game-level and
#                                  end-to-end tests cross-built and run under
#                                  wine (in Xvfb), in a wine prefix of the
#                                  build's own
# FATHOMDRIFT_WINDOWS_CACHE moves the cache (default
# ~/.cache/fathomdrift-windows).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_only=0
setup_only=0
tests=OFF
while (($#)); do
  case $1 in
  --setup-only) setup_only=1 ;;
  --deps-only) deps_only=1 ;;
  --test) tests=ON ;;
  -h | --help) sed -n '2,23p' "$0"; exit 0 ;;
  *) echo "tools/windows.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done

"$root/tools/setup.sh" windows

host=x86_64-w64-mingw32
# The posix threading flavour: std::thread and std::mutex, which the win32
# flavour of GCC 12 lacks.
cc=$host-gcc-posix
cxx=$host-g++-posix
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
cache=${FATHOMDRIFT_WINDOWS_CACHE:-$HOME/.cache/fathomdrift-windows}
# Raise when the recipe below changes what it builds.
recipe=4
packages=(zlib libpng1.6 freetype libogg libvorbis libsdl1.2 sdl-image1.2 sdl-ttf2.0 sdl-mixer1.2)

# Debian's sources: a deb-src line for the mirror apt already uses (this
# script's own file, or any deb-src line there is). FATHOMDRIFT_SETUP_ROOT,
# for the set-up's own test, is put before every file.
sysroot=${FATHOMDRIFT_SETUP_ROOT:-}
apt_dir=$sysroot/etc/apt
src_list=$apt_dir/sources.list.d/fathomdrift-src.sources
if [ ! -e "$src_list" ] &&
  ! grep -Eqs '^(deb-src |Types:.*deb-src)' "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*; then
  mirror=$(sed -n 's/^URIs: *//p' "$apt_dir/sources.list.d/debian.sources" 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' "$apt_dir/sources.list" 2>/dev/null)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" mkdir -p "$(dirname "$src_list")"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" | "${sudo[@]}" tee "$src_list" >/dev/null
  echo "windows: added Debian's sources ($mirror) in $src_list"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
fi
((setup_only)) && exit 0

# The exact source versions (.dsc names), known without a download.
dscs=()
for package in "${packages[@]}"; do
  dsc=$(apt-get source --print-uris -qq "$package" | awk '{ gsub("\047", "", $1); if ($2 ~ /\.dsc$/) print $2 }')
  [ -n "$dsc" ] || { echo "windows: no Debian source for $package" >&2; exit 1; }
  dscs+=("$dsc")
done
key=$(printf '%s\n' "recipe $recipe" "$($cc --version | head -n 1)" "${dscs[@]}" | sha256sum | cut -c1-16)
prefix=$cache/deps-$key

build_deps() {
  local work=$cache/work-$key
  # Installed straight into its place (the libraries' scripts name it);
  # finished when sources.txt is written, last.
  local p=$prefix
  rm -rf "$work" "$p"
  mkdir -p "$work/src" "$p"
  (cd "$work/src" && apt-get source --download-only -qq "${packages[@]}" >/dev/null 2>&1) ||
    (cd "$work/src" && apt-get source --download-only "${packages[@]}")
  for dsc in "${dscs[@]}"; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc" >/dev/null)
  done
  src() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

  # Paths of this machine stay out of the binaries; no time stamps in them.
  export SOURCE_DATE_EPOCH=0
  local cflags="-O2 -ffile-prefix-map=$work=. -I$p/include"
  # Stripped as they link: strip afterwards would stamp the time again.
  local ldflags="-L$p/lib -Wl,--no-insert-timestamp -static-libgcc -Wl,-s"
  export PKG_CONFIG_LIBDIR=$p/lib/pkgconfig PKG_CONFIG_PATH=
  export PATH=$p/bin:$PATH
  configure() {
    ./configure --host=$host --prefix="$p" --enable-shared --disable-static \
      CC=$cc CXX=$cxx CFLAGS="$cflags" CPPFLAGS="-I$p/include" LDFLAGS="$ldflags" "$@" >configure.log 2>&1 ||
      { tail -n 30 configure.log; return 1; }
  }
  # The libraries alone: their demo programs want an entry module of their own.
  make_install() {
    make -j"$jobs" "$@" >make.log 2>&1 && make install "$@" >>make.log 2>&1 ||
      { tail -n 30 make.log; return 1; }
  }

  echo "windows: zlib"
  # Debian's zlib source has no Windows makefile left: by hand, as zlib1.dll.
  (cd "$(src zlib)" &&
    $cc $cflags -shared -o zlib1.dll adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
      gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c \
      -Wl,--out-implib,libz.dll.a $ldflags &&
    mkdir -p "$p/bin" "$p/lib/pkgconfig" "$p/include" &&
    cp zlib1.dll "$p/bin/" && cp libz.dll.a "$p/lib/" && cp zlib.h zconf.h "$p/include/" &&
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: zlib\nDescription: zlib\nVersion: 1.2.13\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
      "$p" >"$p/lib/pkgconfig/zlib.pc")

  echo "windows: libpng"
  (cd "$(src libpng1.6)" && configure && make_install)
  echo "windows: FreeType"
  # Its libtool links by an absolute path, from which ld's automatic image
  # base is hashed: a base of its own keeps the DLL the same wherever it is built.
  (cd "$(src freetype)" && configure --with-zlib=yes --without-png --without-bzip2 --without-brotli \
    --without-harfbuzz LDFLAGS="$ldflags -Wl,--image-base,0x2b0000000" && make_install)
  echo "windows: libogg"
  (cd "$(src libogg)" && configure && make_install)
  echo "windows: libvorbis"
  (cd "$(src libvorbis)" && configure && make_install)
  echo "windows: SDL 1.2.15"
  # The game keeps its own log: SDL's entry module leaves stdout and stderr
  # alone instead of writing stdout.txt beside the executable.
  (cd "$(src libsdl1.2)" && configure --disable-stdio-redirect --disable-nasm && make_install)
  echo "windows: SDL_image"
  (cd "$(src sdl-image1.2)" && configure --with-sdl-prefix="$p" --enable-png --disable-png-shared \
    --disable-jpg --disable-tif --disable-webp && make_install noinst_PROGRAMS=)
  echo "windows: SDL_ttf"
  # SDL_ttf's configure asks freetype-config, which this FreeType no longer
  # has: a stand-in answering from its pkg-config file.
  printf '#!/bin/sh\ncase $1 in\n--cflags) exec pkg-config --cflags freetype2 ;;\n--libs) exec pkg-config --libs freetype2 ;;\n--version) exec pkg-config --modversion freetype2 ;;\n--prefix|--exec-prefix) echo "%s" ;;\nesac\n' \
    "$p" >"$p/bin/freetype-config"
  chmod +x "$p/bin/freetype-config"
  (cd "$(src sdl-ttf2.0)" && configure --with-sdl-prefix="$p" --with-freetype-prefix="$p" --without-x &&
    make_install noinst_PROGRAMS=)
  echo "windows: SDL_mixer"
  (cd "$(src sdl-mixer1.2)" && configure --with-sdl-prefix="$p" --enable-music-ogg --disable-music-ogg-shared \
    --disable-music-mod --disable-music-mod-shared --disable-music-midi --disable-music-mp3 \
    --disable-music-flac --disable-music-flac-shared --disable-smpegtest &&
    { make -j"$jobs" install-hdrs install-lib >make.log 2>&1 || { tail -n 30 make.log; exit 1; }; })

  rm -rf "$p/share/man" "$p/share/doc"
  mkdir -p "$p/licences"
  for package in "${packages[@]}"; do
    cp "$(src "$package")/debian/copyright" "$p/licences/$package.txt"
  done
  rm -rf "$work"
  printf '%s\n' "${dscs[@]}" >"$p/sources.txt"
}

if [ ! -f "$prefix/sources.txt" ]; then
  mkdir -p "$cache"
  started=$SECONDS
  build_deps
  echo "windows: libraries built in $((SECONDS - started)) s into $prefix"
  # Older builds (other sources, another recipe) are not used again.
  find "$cache" -maxdepth 1 -name 'deps-*' ! -path "$prefix" -exec rm -rf {} +
fi
if ((deps_only)); then
  echo "$prefix"
  exit 0
fi

# The game, cross-built.
build=$root/build-windows
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# CMake keeps what pkg-config said: a tree configured on other libraries
# starts afresh.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "SDL_INCLUDE_DIRS:INTERNAL=$prefix/include/SDL" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-toolchain.cmake" \
  -DFATHOMDRIFT_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DFATHOMDRIFT_TESTS=$tests \
  -DFATHOMDRIFT_LLD=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# The zip: the executable and the DLLs it loads, found by following its
# imports through the libraries' folder; the data; the licences; a read-me.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=fathomdrift-$version-windows-x64
stage=$build/zip/$name
rm -rf "$build/zip"
mkdir -p "$stage/data/sounds" "$stage/licences"
cp "$build/fathomdrift.exe" "$stage/"
imports() { $host-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$stage/fathomdrift.exe")
while ((${#queue[@]})); do
  for dll in $(imports "${queue[0]}"); do
    if [ -f "$prefix/bin/$dll" ] && [ ! -f "$stage/$dll" ]; then
      cp "$prefix/bin/$dll" "$stage/"
      queue+=("$stage/$dll")
    fi
  done
  queue=("${queue[@]:1}")
done
cp "$root"/resources/*.png "$stage/data/"
cp "$root"/resources/sounds/*.wav "$stage/data/sounds/"
font=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
cp "$font" "$stage/data/NotoSans-Regular.ttf"
cp /usr/share/doc/fonts-noto-core/copyright "$stage/licences/NotoSans-Regular.ttf.txt"
cp "$prefix"/licences/*.txt "$stage/licences/"
cp "$prefix/sources.txt" "$stage/licences/debian-sources.txt"
sed "s/@VERSION@/$version/g" "$root/platform/windows/README.txt" | sed 's/$/\r/' >"$stage/README.txt"

# The same bytes from the same tree: fixed times (the last commit's, where
# there is one), a fixed order, no extra fields.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1700000000)
find "$stage" -exec touch -h -d "@$epoch" {} +
zip_file=$build/$name.zip
rm -f "$zip_file"
(cd "$build/zip" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -9 -q "$zip_file" -@)
(cd "$build" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "windows: $zip_file ($(du -k "$zip_file" | cut -f1) KB), sha256 $(cut -d' ' -f1 "$zip_file.sha256")"

[ "$tests" = ON ] || exit 0
# The tests under wine, in the build's own prefix (made once; wine's own
# installers of .NET and Gecko are not wanted).
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  started=$SECONDS
  DISPLAY= wineboot -i >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
  wineserver -w
  echo "windows: wine prefix made in $((SECONDS - started)) s"
fi
# One wine server for every test, up before the first: tests starting side
# by side would otherwise race to start it, and a loser fails at once.
wineserver -p
status=0
(cd "$build" && ctest --output-on-failure -j"$jobs" -L '^(unit|game|e2e)$') || {
  # Wine now and then fails to start a program when many start at once (the
  # test ends at once, with no output): the failed ones run once more, alone.
  echo "windows: the failed tests once more, one at a time"
  (cd "$build" && ctest --output-on-failure --rerun-failed -j1) || status=$?
}
wineserver -k 2>/dev/null || true
exit $status
