#!/usr/bin/env bash
# The files that make the game installable pass the distribution's own
# checkers: the menu entry, the AppStream metadata, the manual page, and the
# icons are the sizes their folders promise.
# Usage: dist_test.sh <source dir>
set -uo pipefail
src=${1:?source dir}
dist="$src/dist"
status=0
fail() { echo "dist: FAIL: $*" >&2; status=1; }

out=$(desktop-file-validate "$dist/org.fathomdrift.Fathomdrift.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"

out=$(appstreamcli validate --no-net --pedantic "$dist/org.fathomdrift.Fathomdrift.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
# Warnings and errors fail; infos and pedantic remarks are printed only.
grep -E '^[WE]: ' <<<"$out" && fail "appstreamcli reports warnings or errors"
echo "$out"

# man prints nothing on stderr for a page without mistakes.
err=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$dist/fathomdrift.6" 2>&1 >/dev/null)
[ -z "$err" ] || fail "man page warnings: $err"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$dist/fathomdrift.6" 2>/dev/null)
# Every key and option has an entry of its own, and the files and codes are there.
for key in Arrows P F H R M S Escape --mute --fps --help --version 64 74; do
    grep -qE -- "^ +(-h, )?$key( |$)" <<<"$page" || fail "man page has no entry for $key"
done
for text in /usr/share/fathomdrift/ .local/share/fathomdrift/highscore.log settings \
    SDL_VIDEODRIVER "1000 ms" "keyboard focus" ../resources/highscore.log; do
    grep -qF -- "$text" <<<"$page" || fail "man page does not mention $text"
done

# The version is the one the build sets.
version=$(sed -n 's/^project(Fathomdrift VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$dist/org.fathomdrift.Fathomdrift.metainfo.xml" ||
    fail "metainfo has no release $version"
grep -q "fathomdrift $version" "$dist/fathomdrift.6" || fail "man page is not for version $version"
changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version 2>&1)
[ "$changelog" = "$version" ] || fail "debian/changelog is at '$changelog', the build at $version"

# Docks group the window with its launcher by this class (the game sets it).
grep -qx 'StartupWMClass=Fathomdrift' "$dist/org.fathomdrift.Fathomdrift.desktop" ||
    fail "the menu entry names no StartupWMClass=Fathomdrift"

for size in 16 32 48 64 128 256; do
    icon="$dist/icons/hicolor/${size}x${size}/apps/fathomdrift.png"
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
        fail "icon $icon is not ${size}x${size}"
done

[ "$status" = 0 ] && echo "dist: passed"
exit "$status"
