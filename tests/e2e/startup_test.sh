#!/usr/bin/env bash
# The real binary's start-up failures: without a usable video driver it ends
# at once with exit code 1 and one line naming SDL's error; without a class
# picture it ends in order with exit code 3 and a line naming the file; a
# picture over the size bound (a 16000 x 16000 PNG of a few KB) ends it the
# same way, refused before it is decoded. The explosion strip, decoded after
# the first frame, ends it with the same line and code.
# Run from the build directory (beside resources/).
set -uo pipefail
bin=$(realpath "${1:?usage: startup_test.sh path/to/fathomdrift}")
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-e2e.XXXXXX")
trap e2e_cleanup EXIT

code=0
SDL_VIDEODRIVER=no-such-driver timeout 60 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
e2e_expect_equal "exit code without a video driver" 1 "$code"
grep -Eq '^Unable to init SDL: .+$' "$E2E_TMP/err" || e2e_fail "no start-up message: $(cat "$E2E_TMP/err")"
e2e_expect_equal "stderr lines" 1 "$(wc -l <"$E2E_TMP/err")"

# A copy of the layout (build/ beside resources/) without coin.png.
layout="$E2E_TMP/layout"
mkdir -p "$layout/build"
cp -r ../resources "$layout/resources" || e2e_fail "no ../resources beside $(pwd)"
rm -f "$layout/resources/coin.png" "$layout/resources/highscore.log"
code=0
(cd "$layout/build" && SDL_VIDEODRIVER=dummy timeout 60 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err") ||
    code=$?
e2e_expect_equal "exit code without coin.png" 3 "$code"
grep -Fq "../resources/coin.png" "$E2E_TMP/err" ||
    e2e_fail "no message naming coin.png: $(cat "$E2E_TMP/err")"

# The explosion strip is decoded after the first frame (only its file is
# checked before): missing or cut, start-up still ends before any window
# update; broken in its compressed data (its chunks whole), the first frame
# is shown and the game ends right after it, with the same line and code.
cp ../resources/explosion.png "$E2E_TMP/explosion.png"
cp ../resources/coin.png "$E2E_TMP/coin.png"
cp "$E2E_TMP/coin.png" "$layout/resources/coin.png"
for broken in missing cut data; do
    rm -f "$layout/resources/explosion.png"
    case $broken in
    cut) head -c 100000 "$E2E_TMP/explosion.png" >"$layout/resources/explosion.png" ;;
    data) python3 - "$E2E_TMP/explosion.png" "$layout/resources/explosion.png" <<'PY' ;;
import sys
d = bytearray(open(sys.argv[1], "rb").read())
for i in range(200000, 200400):
    d[i] ^= 0x5A
open(sys.argv[2], "wb").write(d)
PY
    esac
    code=0
    rm -f "$E2E_TMP/updates"
    (cd "$layout/build" && SDL_VIDEODRIVER=dummy FATHOMDRIFT_UPDATE_LOG="$E2E_TMP/updates" \
        timeout 60 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err") || code=$?
    e2e_expect_equal "exit code with the explosion strip $broken" 3 "$code"
    e2e_expect_equal "last line with the explosion strip $broken" \
        "Unable to load picture: ../resources/explosion.png" "$(grep -v '^libpng' "$E2E_TMP/err" | tail -n 1)"
    frames=$(wc -l <"$E2E_TMP/updates")
    if [ "$broken" = data ]; then
        e2e_expect_equal "window updates with the explosion strip $broken" 1 "$frames"
    else
        e2e_expect_equal "window updates with the explosion strip $broken" 0 "$frames"
    fi
done
cp "$E2E_TMP/explosion.png" "$layout/resources/explosion.png"

# A small file that decodes to 16000 x 16000 pixels (1-bit grey, all black;
# 1 GB as the game's 32-bit pixels) in place of coin.png.
python3 - "$layout/resources/coin.png" <<'PY' || e2e_fail "could not write the large picture"
import struct, sys, zlib
side = 16000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = bytes(1 + side // 8)
data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
# Run through Python for the child's peak memory (ru_maxrss, KiB).
suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/lsan-suppressions.txt")
peak=$(cd "$layout/build" && SDL_VIDEODRIVER=dummy LSAN_OPTIONS="suppressions=$suppressions" python3 - "$bin" "$E2E_TMP/err" <<'PY'
import resource, subprocess, sys
with open(sys.argv[2], "w") as err:
    try:
        code = subprocess.run([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=err, timeout=60).returncode
    except subprocess.TimeoutExpired:
        code = 124
print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
)
read -r code peak_kib <<<"$peak"
e2e_expect_equal "exit code with a 16000 x 16000 coin.png" 3 "$code"
own=$(grep -Ev '^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$E2E_TMP/err")
e2e_expect_equal "stderr with a 16000 x 16000 coin.png" "Unable to load picture: ../resources/coin.png" "$own"
# Decoded, the picture alone would need 1 GB (the sanitizer build's own
# start-up takes well under 200 MB).
[ "$peak_kib" -lt $((256 * 1024)) ] ||
    e2e_fail "peak memory ${peak_kib} KiB with a 16000 x 16000 coin.png"
e2e_log "ok: the large picture refused at ${peak_kib} KiB peak memory"
echo "e2e: startup test passed"
