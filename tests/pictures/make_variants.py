#!/usr/bin/env python3
"""Writes a picture in other pixel formats than the game's own RGBA PNGs.

    make_variants.py FORMAT SOURCE.png TARGET

FORMAT is one of: palette (8-bit palette, one transparent index, which
SDL_image turns into a colour key), grey (8-bit grey, no alpha), greyalpha,
rgb (24-bit, no alpha), rgb16 (16 bits a channel), bmp (a 24-bit BMP written
under the target's name, whatever it ends with), pixel (a 1x1 opaque RGBA
PNG), pixelpalette (a 1x1 palette PNG). Only the standard library is used;
SOURCE must be an 8-bit RGBA PNG without interlacing, as tools/ writes them.
"""
import struct
import sys
import zlib


def read_rgba(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path, w, h, depth, colour, rows, extra=b""):
    raw = b"".join(b"\x00" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))
    out += extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(out)


def pixels(rows, w):
    for r in rows:
        yield [tuple(r[x * 4:x * 4 + 4]) for x in range(w)]


def grey(p):
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000


def main():
    fmt, source, target = sys.argv[1:4]
    if fmt == "pixel":
        write_png(target, 1, 1, 8, 6, [bytes([200, 40, 40, 255])])
        return
    if fmt == "pixelpalette":
        write_png(target, 1, 1, 8, 3, [b"\x00"], chunk(b"PLTE", bytes([40, 200, 40])))
        return
    w, h, rows = read_rgba(source)
    lines = list(pixels(rows, w))
    if fmt == "palette":
        # Index 0 is the one transparent entry; the rest 3-3-1 bits of colour.
        palette = [(0, 0, 0)] + [((i >> 4) * 36, ((i >> 1) & 7) * 36, (i & 1) * 255) for i in range(128)]
        out = [bytes(0 if p[3] == 0 else 1 + ((p[0] >> 5) << 4 | (p[1] >> 5) << 1 | p[2] >> 7) for p in line)
               for line in lines]
        plte = chunk(b"PLTE", b"".join(bytes(c) for c in palette)) + chunk(b"tRNS", b"\x00")
        write_png(target, w, h, 8, 3, out, plte)
    elif fmt == "grey":
        write_png(target, w, h, 8, 0, [bytes(grey(p) for p in line) for line in lines])
    elif fmt == "greyalpha":
        write_png(target, w, h, 8, 4, [bytes(v for p in line for v in (grey(p), p[3])) for line in lines])
    elif fmt == "rgb":
        write_png(target, w, h, 8, 2, [bytes(v for p in line for v in p[:3]) for line in lines])
    elif fmt == "rgb16":
        write_png(target, w, h, 16, 2, [bytes(v for p in line for c in p[:3] for v in (c, c)) for line in lines])
    elif fmt == "bmp":
        stride = (w * 3 + 3) & ~3
        body = b"".join(bytes(v for p in line for v in (p[2], p[1], p[0])).ljust(stride, b"\x00")
                        for line in reversed(lines))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
        open(target, "wb").write(header + info + body)
    else:
        sys.exit("unknown format: " + fmt)


if __name__ == "__main__":
    main()
