#!/bin/bash
# Gathers the page's data folder: the pictures and the font as they are, the
# sounds as Ogg Vorbis (a tenth of the WAV size; browsers decode it) inside
# a WAV container under the WAV's own name, as the game reads WAV files
# only (wav-of-ogg.js). A fixed stream serial keeps the output the same from
# one build to the next.
set -euo pipefail
resources=$1
out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
font_fallback=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
rm -rf "$out"
mkdir -p "$out/sounds"
cp "$resources"/*.png "$out/"
if [ -f "$resources/NotoSans-Regular.ttf" ]; then
  cp "$resources/NotoSans-Regular.ttf" "$out/"
else
  cp "$font_fallback" "$out/"
fi
for wav in "$resources"/sounds/*.wav; do
  name=$(basename "$wav" .wav)
  oggenc --quiet --quality 3 --serial 1863 --discard-comments -o "$out/sounds/$name.ogg" "$wav"
  node "$here/wav-of-ogg.js" "$wav" "$out/sounds/$name.ogg" "$out/sounds/$name.wav"
  rm "$out/sounds/$name.ogg"
done
