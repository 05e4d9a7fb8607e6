#!/usr/bin/env bash
# Builds the Debian package the Debian way: a clean copy of the source tree
# (the files git knows, as they are now) goes through
# `dpkg-buildpackage -us -uc -b` (debian/: debhelper 13, dh with its CMake
# build system), which makes fathomdrift_<version>_<arch>.deb and its
# debug-symbols package; lintian checks the result.
#
# Usage: tools/make-deb.sh [output folder]   (default: build-deb/)
# Installs what is missing first (tools/setup.sh package: debhelper, dpkg-dev,
# lintian and the build's own needs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)"
"$root/tools/setup.sh" package

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
src="$scratch/fathomdrift-$version"
mkdir -p "$src"
# Only the project's own files: no build folders, records or local font.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c 'test -e "$1" && printf "%s\0" "$1" || true' _ {} |
    tar --null -T - -cf -) | tar -xf - -C "$src"
else
  tar -C "$root" --exclude='./build*' --exclude='./obj-*' --exclude='./resources/NotoSans-Regular.ttf' \
    --exclude='./resources/highscore.log*' --exclude='./resources/settings.ini*' -cf - . | tar -xf - -C "$src"
fi

echo "== dpkg-buildpackage -us -uc -b (in $src)"
(cd "$src" && dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 || {
  tail -n 40 "$scratch/build.log" >&2
  echo "make-deb: dpkg-buildpackage failed" >&2
  exit 1
}
changes=$(ls "$scratch"/fathomdrift_"$version"_*.changes)
for file in "$scratch"/fathomdrift*_"$version"_*.deb "$scratch"/fathomdrift_"$version"_*.buildinfo "$changes"; do
  cp "$file" "$out/"
  echo "made: $out/$(basename "$file") ($(du -k "$file" | cut -f1) KiB)"
done

echo "== lintian --pedantic"
report=$(lintian --pedantic --display-info "$out/$(basename "$changes")" 2>&1 | grep -v "running with root privileges" || true)
[ -z "$report" ] || echo "$report"
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "make-deb: lintian reports errors or warnings" >&2
  exit 1
fi
echo "lintian: no errors or warnings"
