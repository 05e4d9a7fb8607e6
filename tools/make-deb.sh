#!/usr/bin/env bash
# Builds the Debian package fathomdrift_<version>_<arch>.deb in one command:
# a Release build with Debian's hardening flags, installed with
# --prefix /usr into a staging tree (the executable in /usr/games, as Debian
# keeps its games; the data folder is found from there as ../share/fathomdrift), documentation added, dependencies
# computed with dpkg-shlibdeps, packed with dpkg-deb and checked by lintian.
#
# Usage: tools/make-deb.sh [output folder]   (default: the repository root)
# The build goes to build-deb/ (FATHOMDRIFT_DEB_BUILD changes that).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)"
build="${FATHOMDRIFT_DEB_BUILD:-$root/build-deb}"
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian; do
  command -v "$tool" >/dev/null || { echo "make-deb: missing $tool (dpkg-dev, lintian)" >&2; exit 1; }
done

version=$(sed -n 's/^project(Fathomdrift VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb="$out/fathomdrift_${version}_${arch}.deb"
echo "== build (Release, prefix /usr) in $build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games \
  -DFATHOMDRIFT_TESTS=OFF -DFATHOMDRIFT_BENCH=OFF -DFATHOMDRIFT_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target fathomdrift -j"${FATHOMDRIFT_JOBS:-2}"

echo "== staging"
stage="$build/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --strip >/dev/null
game="$stage/usr/games/fathomdrift"
# What dh_strip would also remove.
strip --remove-section=.comment --remove-section=.note "$game"
gzip -9n "$stage/usr/share/man/man6/fathomdrift.6"
doc="$stage/usr/share/doc/fathomdrift"
mkdir -p "$doc"
cp "$root/dist/copyright" "$doc/copyright"
gzip -9n <"$root/dist/changelog" >"$doc/changelog.gz"
# The tree as a package wants it, whatever the umask was.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$game"

echo "== dependencies"
# dpkg-shlibdeps wants a source package around it; a minimal one will do.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/debian"
printf 'Source: fathomdrift\n\nPackage: fathomdrift\nArchitecture: any\n' >"$scratch/debian/control"
shlibs=$(cd "$scratch" && dpkg-shlibdeps -O -e"$game" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }
depends="$shlibs, fonts-noto-core"

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: fathomdrift
Version: $version
Architecture: $arch
Maintainer: The Fathomdrift developers <developers@fathomdrift.org>
Installed-Size: $(du -sk --apparent-size "$stage/usr" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Homepage: https://fathomdrift.org/
Description: side-scrolling underwater game with a submarine
 Fathomdrift is a single-player, side-scrolling underwater game. You steer
 a small submarine through the sea above an endless, generated sea floor
 that scrolls past in two parallax layers.
 .
 Collect coins and fuel cans, keep clear of moored and rising mines, and
 shake off the homing torpedo that chases you by releasing a flare it
 will follow instead. The best score is kept in your home folder.
CONTROL
chmod 0644 "$stage/DEBIAN/control"

echo "== package"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "Depends: $depends"

echo "== lintian"
status=0
lintian --info --display-info "$deb" || status=$?
if lintian "$deb" | grep -q '^E: '; then
  echo "lintian: errors"
  exit 1
fi
echo "lintian: no errors (exit $status)"
