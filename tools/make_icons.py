#!/usr/bin/python3
"""Draws the application icon, the submarine on a sea-blue tile, in the
sizes of the hicolor icon theme, into dist/icons/hicolor/<n>x<n>/apps/,
and the page's icons (192 and 512 px for its manifest, a 32 px favicon as
PNG and as ICO) into platform/web/page/.

Called by tools/make_pictures.py; can also run alone. Deterministic.
"""

import os
import struct

import cairo

import make_pictures as pictures

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons", "hicolor")
SIZES = (16, 32, 48, 64, 128, 256)
NAME = "fathomdrift.png"
WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "page")
WEB_SIZES = (192, 512)
FAVICON = 32


def draw_icon(size):
    s, c = pictures.canvas(size, size)
    # Work on a 256 unit tile whatever the size.
    c.scale(size / 256.0, size / 256.0)

    # The tile: sea from the lit surface down to the deep, with a margin so
    # it sits among other icons with the same visual weight.
    pictures.rounded_rect(c, 8, 8, 240, 240, 44)
    c.set_source(pictures.vgrad(8, 248, [(0, 0x3990C6), (0.55, 0x2F76A2), (1, 0x1B4A68)]))
    c.fill_preserve()
    c.save()
    c.clip()
    # A sandy sea floor along the bottom of the tile.
    c.move_to(0, 214)
    c.curve_to(60, 196, 110, 226, 160, 208)
    c.curve_to(200, 194, 230, 204, 256, 200)
    c.line_to(256, 256)
    c.line_to(0, 256)
    c.close_path()
    c.set_source(pictures.vgrad(194, 256, [(0, 0x5C7E8C), (1, 0x28485D)]))
    c.fill()
    # Bubbles rising from the bow; too small to read below 32 pixels.
    if size >= 32:
        for bx, by, r in ((206, 84, 7), (218, 58, 5), (210, 36, 3.5)):
            c.arc(bx, by, r, 0, 6.2832)
            c.set_source_rgba(0.85, 0.95, 1.0, 0.8)
            c.set_line_width(2.5)
            c.stroke()
    c.restore()
    pictures.rounded_rect(c, 8, 8, 240, 240, 44)
    c.set_source_rgba(*pictures.rgb(0x123246))
    c.set_line_width(4)
    c.stroke()

    # The submarine across the middle of the tile, a touch larger on the
    # smallest sizes so the hull still reads.
    sw, sh = pictures.SUB_SIZE
    scale = (232.0 if size <= 16 else 212.0) / sw
    c.save()
    c.translate(128 - sw * scale / 2, 124 - sh * scale / 2)
    c.scale(scale, scale)
    pictures.draw_sub(c)
    c.restore()
    return s


def write_ico(png_path, ico_path, size):
    # An ICO holding one PNG image: every current browser reads it.
    data = open(png_path, "rb").read()
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), 6 + 16)
    with open(ico_path, "wb") as out:
        out.write(header + entry + data)


def main():
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        draw_icon(size).write_to_png(os.path.join(folder, NAME))
    os.makedirs(WEB, exist_ok=True)
    for size in WEB_SIZES:
        draw_icon(size).write_to_png(os.path.join(WEB, "icon-%d.png" % size))
    favicon = os.path.join(WEB, "favicon.png")
    draw_icon(FAVICON).write_to_png(favicon)
    write_ico(favicon, os.path.join(WEB, "favicon.ico"), FAVICON)


if __name__ == "__main__":
    main()
