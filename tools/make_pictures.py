#!/usr/bin/python3
"""Draws the game's pictures into resources/ with cairo.

Run from anywhere: /usr/bin/python3 tools/make_pictures.py
The output is deterministic; rerunning it rewrites identical files.

House style: light from above, vertical gradients, a thin outline in a
darker shade of the body colour, and no soft glow reaching far past a
body, because every pixel with non-zero alpha counts for collisions.
"""

import math
import os
import random
import sys

import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

SEA = 0x2F76A2

# Alpha below this is cleared to 0 so collisions only see the body.
CUT = 24


def rgb(hexcol, a=1.0):
    return ((hexcol >> 16) / 255.0, ((hexcol >> 8) & 255) / 255.0,
            (hexcol & 255) / 255.0, a)


def mix(c1, c2, t):
    a, b = rgb(c1), rgb(c2)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3)) + (1.0,)


def ramp(stops, t):
    """Colour at t (0..1) along [(pos, hexcol), ...]."""
    t = max(0.0, min(1.0, t))
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return rgb(stops[-1][1])


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for pos, col in stops:
        g.add_color_stop_rgba(pos, *(rgb(col) if isinstance(col, int) else col))
    return g


def rgrad(cx, cy, r0, fx, fy, r1, stops):
    g = cairo.RadialGradient(fx, fy, r0, cx, cy, r1)
    for pos, col in stops:
        g.add_color_stop_rgba(pos, *(rgb(col) if isinstance(col, int) else col))
    return g


def canvas(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_BEST)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    return s, c


def fill_stroke(c, fill, outline, width=1.0):
    c.set_source(fill) if isinstance(fill, cairo.Pattern) else c.set_source_rgba(*fill)
    c.fill_preserve()
    c.set_source_rgba(*outline)
    c.set_line_width(width)
    c.stroke()


def ellipse(c, cx, cy, rx, ry):
    c.save()
    c.translate(cx, cy)
    c.scale(rx, ry)
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()


def rounded_rect(c, x, y, w, h, r):
    c.new_sub_path()
    c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    c.close_path()


def save(surface, name, cut=CUT):
    """Clears near-transparent pixels to exactly 0 and writes the PNG."""
    surface.flush()
    data = surface.get_data()
    buf = bytearray(data)
    # ARGB32 is stored in native byte order, premultiplied.
    alpha = 3 if sys.byteorder == "little" else 0
    for i in range(0, len(buf), 4):
        if buf[i + alpha] < cut:
            buf[i:i + 4] = b"\0\0\0\0"
    data[:] = bytes(buf)
    surface.mark_dirty()
    surface.write_to_png(os.path.join(OUT, name))


def strip(frames, fw, fh, draw):
    """Draws frames side by side; each frame is clipped to its own cell."""
    s, c = canvas(fw * frames, fh)
    for i in range(frames):
        c.save()
        c.rectangle(i * fw, 0, fw, fh)
        c.clip()
        c.translate(i * fw, 0)
        draw(c, i)
        c.restore()
    return s


# ---------------------------------------------------------------- sun

def make_sun():
    w, h = 160, 120
    s, c = canvas(w, h)
    cx, cy, r = 92.0, 68.0, 23.0
    # Warm haze; ends well inside the picture so its edges stay clear.
    c.set_source(rgrad(cx, cy, r - 2, cx, cy, 52, [
        (0.0, (1.0, 0.98, 0.88, 0.6)),
        (0.35, (1.0, 0.98, 0.9, 0.25)),
        (1.0, (1.0, 1.0, 0.95, 0.0))]))
    c.arc(cx, cy, 52, 0, 2 * math.pi)
    c.fill()
    # Soft tapered rays.
    for k in range(12):
        a = k * math.pi / 6 + math.pi / 12
        long_ray = k % 2 == 0
        r1 = 50.0 if long_ray else 41.0
        half = 0.07 if long_ray else 0.055
        c.move_to(cx + (r + 2) * math.cos(a - half * 2.2), cy + (r + 2) * math.sin(a - half * 2.2))
        c.line_to(cx + r1 * math.cos(a), cy + r1 * math.sin(a))
        c.line_to(cx + (r + 2) * math.cos(a + half * 2.2), cy + (r + 2) * math.sin(a + half * 2.2))
        c.close_path()
        c.set_source(rgrad(cx, cy, r, cx, cy, r1, [
            (0.0, (1.0, 0.99, 0.92, 0.5)),
            (1.0, (1.0, 1.0, 0.95, 0.0))]))
        c.fill()
    # The disc, brightest towards its top.
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source(rgrad(cx, cy, 0, cx - 5, cy - 7, r, [
        (0.0, 0xFFFDEB), (0.55, 0xFFE98A), (1.0, 0xFFC94A)]))
    c.fill()
    c.arc(cx, cy, r - 0.5, 0, 2 * math.pi)
    c.set_source_rgba(*rgb(0xF5B43A, 0.8))
    c.set_line_width(1.0)
    c.stroke()
    save(s, "sun.png", cut=4)


# ---------------------------------------------------------------- submarine

SUB_SIZE = (96, 44)


def make_sub():
    s, c = canvas(*SUB_SIZE)
    draw_sub(c)
    save(s, "sub.png")


def draw_sub(c):
    """The submarine in a 96 x 44 box; the application icons reuse it."""
    w = SUB_SIZE[0]
    outline = rgb(0x4A3208)
    hull_top, hull_bot = 17.5, 40.5
    yc = (hull_top + hull_bot) / 2

    # Propeller: shaft, hub and two blades caught mid-turn.
    c.rectangle(5, yc - 1.2, 10, 2.4)
    fill_stroke(c, rgb(0x6B7378), rgb(0x2A3034), 0.8)
    for dy, ry in ((-6.5, 5.2), (6.5, 5.2)):
        ellipse(c, 5.2, yc + dy, 2.2, ry)
        fill_stroke(c, vgrad(yc + dy - ry, yc + dy + ry, [(0, 0xC9A35A), (1, 0x8A6420)]),
                    rgb(0x4A3208), 0.9)
    ellipse(c, 5.5, yc, 2.4, 2.4)
    fill_stroke(c, rgb(0xB08A40), outline, 0.9)

    # Rudder fins at the tail.
    for sign in (-1, 1):
        c.move_to(16, yc + sign * 4)
        c.line_to(13, yc + sign * 14.5)
        c.line_to(19.5, yc + sign * 14.5)
        c.line_to(26, yc + sign * 6)
        c.close_path()
        fill_stroke(c, vgrad(yc - 15, yc + 15, [(0, 0xE6B43C), (1, 0x9A6A14)]), outline, 1.0)

    # Conning tower with its periscope, drawn before the hull so the hull
    # line covers its foot.
    c.move_to(58, 7)
    c.line_to(58, 2)
    c.line_to(63.5, 2)
    c.set_source_rgba(*rgb(0x3A3F44))
    c.set_line_width(2.2)
    c.stroke()
    c.move_to(58, 7)
    c.line_to(58, 2)
    c.line_to(63.5, 2)
    c.set_source_rgba(*rgb(0x8E979E))
    c.set_line_width(1.0)
    c.stroke()
    c.move_to(42, hull_top + 2)
    c.curve_to(44, 12, 46, 6.5, 51, 6.5)
    c.line_to(63, 6.5)
    c.curve_to(66.5, 6.5, 68, 9, 68.5, 12)
    c.line_to(70, hull_top + 2)
    c.close_path()
    fill_stroke(c, vgrad(6, hull_top + 2, [(0, 0xFFDD6E), (0.5, 0xF0B834), (1, 0xC88E1C)]),
                outline, 1.1)
    # Tower window strip.
    rounded_rect(c, 50, 9.5, 14, 2.6, 1.3)
    fill_stroke(c, rgb(0x1F3644), rgb(0x1F3644), 0.5)
    c.rectangle(51, 9.8, 5, 0.9)
    c.set_source_rgba(1, 1, 1, 0.45)
    c.fill()
    # Dive planes on the tower.
    c.move_to(64, 14)
    c.line_to(73, 14.5)
    c.line_to(72, 16)
    c.line_to(64, 16)
    c.close_path()
    fill_stroke(c, rgb(0xD9A32C), outline, 0.8)

    # Hull.
    def hull():
        c.move_to(14, yc - 3.5)
        c.curve_to(18, hull_top + 1, 24, hull_top, 32, hull_top)
        c.line_to(78, hull_top)
        c.curve_to(89, hull_top, 94.5, yc - 7, 94.5, yc)
        c.curve_to(94.5, yc + 7, 89, hull_bot, 78, hull_bot)
        c.line_to(32, hull_bot)
        c.curve_to(24, hull_bot, 18, hull_bot - 1, 14, yc + 3.5)
        c.close_path()
    hull()
    c.set_source(vgrad(hull_top, hull_bot, [
        (0, 0xFFE27A), (0.25, 0xF8C63E), (0.65, 0xDFA224), (1, 0x9C6A12)]))
    c.fill()
    # Darker keel band along the bottom.
    c.save()
    hull()
    c.clip()
    c.rectangle(0, hull_bot - 5.5, w, 8)
    c.set_source(vgrad(hull_bot - 5.5, hull_bot, [(0, 0x8E5A10), (1, 0x5E3A08)]))
    c.fill()
    c.move_to(0, hull_bot - 5.5)
    c.line_to(w, hull_bot - 5.5)
    c.set_source_rgba(*rgb(0xFFD66A, 0.55))
    c.set_line_width(0.8)
    c.stroke()
    # Sheen from above.
    ellipse(c, 58, hull_top + 3.2, 30, 2.2)
    c.set_source_rgba(1, 1, 0.92, 0.45)
    c.fill()
    # Bow seam.
    c.move_to(84, hull_top + 1)
    c.curve_to(86.5, yc - 4, 86.5, yc + 4, 84, hull_bot - 6)
    c.set_source_rgba(*rgb(0x9C6A12, 0.8))
    c.set_line_width(0.8)
    c.stroke()
    c.restore()
    hull()
    c.set_source_rgba(*outline)
    c.set_line_width(1.1)
    c.stroke()

    # Portholes.
    for px in (40, 53, 66, 77):
        c.arc(px, yc - 0.5, 3.4, 0, 2 * math.pi)
        fill_stroke(c, vgrad(yc - 4, yc + 3, [(0, 0xE8EEF0), (1, 0x7B858A)]), outline, 0.8)
        c.arc(px, yc - 0.5, 2.2, 0, 2 * math.pi)
        c.set_source(rgrad(px, yc - 0.5, 0, px - 0.8, yc - 1.6, 2.2,
                           [(0, 0xBFF0FF), (0.5, 0x4FB0D8), (1, 0x1D5A7A)]))
        c.fill()
        c.arc(px - 0.7, yc - 1.4, 0.7, 0, 2 * math.pi)
        c.set_source_rgba(1, 1, 1, 0.9)
        c.fill()


# ---------------------------------------------------------------- torpedo

def make_torpedo():
    w, h = 64, 14
    s, c = canvas(w, h)
    outline = rgb(0x1C2328)
    top, bot = 3.5, 10.5
    yc = 7.0

    # Propeller.
    ellipse(c, 3.0, yc, 1.6, 5.2)
    fill_stroke(c, vgrad(1.5, 12.5, [(0, 0xB0B8BE), (1, 0x50585E)]), outline, 0.8)
    c.rectangle(3, yc - 1, 6, 2)
    fill_stroke(c, rgb(0x59626A), outline, 0.6)
    # Tail fins above and below.
    for sign in (-1, 1):
        c.move_to(8.5, yc + sign * 2.5)
        c.line_to(6.5, yc + sign * 6.6)
        c.line_to(11.5, yc + sign * 6.6)
        c.line_to(16, yc + sign * 3)
        c.close_path()
        fill_stroke(c, vgrad(0, 14, [(0, 0x8C969E), (1, 0x3C454C)]), outline, 0.8)

    def body():
        c.move_to(8.5, yc - 2.2)
        c.curve_to(10, top, 12, top, 14, top)
        c.line_to(52, top)
        c.curve_to(58.5, top, 63, yc - 2.5, 63, yc)
        c.curve_to(63, yc + 2.5, 58.5, bot, 52, bot)
        c.line_to(14, bot)
        c.curve_to(12, bot, 10, bot, 8.5, yc + 2.2)
        c.close_path()
    body()
    c.set_source(vgrad(top, bot, [(0, 0xCDD5DB), (0.35, 0x9AA5AE), (1, 0x414B53)]))
    c.fill()
    c.save()
    body()
    c.clip()
    # Warhead in signal red.
    c.rectangle(51, 0, 14, h)
    c.set_source(vgrad(top, bot, [(0, 0xFF8A5A), (0.4, 0xE0381E), (1, 0x861608)]))
    c.fill()
    # Orange band behind it.
    c.rectangle(46, 0, 3, h)
    c.set_source(vgrad(top, bot, [(0, 0xFFC060), (0.4, 0xF08A1E), (1, 0x9A4A0A)]))
    c.fill()
    # Seams and sheen.
    for x in (22, 38, 51):
        c.move_to(x + 0.5, 0)
        c.line_to(x + 0.5, h)
        c.set_source_rgba(0.1, 0.12, 0.14, 0.45)
        c.set_line_width(0.7)
        c.stroke()
    ellipse(c, 36, top + 1.4, 24, 0.9)
    c.set_source_rgba(1, 1, 1, 0.5)
    c.fill()
    c.restore()
    body()
    c.set_source_rgba(*outline)
    c.set_line_width(1.0)
    c.stroke()
    save(s, "torpedo.png")


# ---------------------------------------------------------------- shark

def make_shark():
    w, h = 130, 55
    s, c = canvas(w, h)
    outline = rgb(0x22323F)
    back = [(0, 0x3E5A70), (0.6, 0x5D7B92), (1, 0x7F99AC)]

    def fins_back():
        # Tail, pointing right; upper lobe longer.
        c.move_to(101, 25.5)
        c.curve_to(110, 19, 118, 10, 127.5, 2.5)
        c.curve_to(126, 12, 122, 20, 119, 27.5)
        c.curve_to(122, 34, 125, 41, 125, 48.5)
        c.curve_to(117, 42, 110, 36, 101, 31.5)
        c.close_path()
        fill_stroke(c, vgrad(2, 50, back), outline, 1.1)
        # Far pectoral fin, peeking from behind the body.
        c.move_to(44, 40)
        c.curve_to(50, 44, 56, 47, 61, 49)
        c.curve_to(57, 44, 54, 41, 52, 39)
        c.close_path()
        fill_stroke(c, rgb(0x4C677C), outline, 0.9)

    def body():
        c.move_to(1.5, 29)
        c.curve_to(5, 25, 11, 19.5, 24, 17.2)
        c.curve_to(40, 14.5, 70, 14.5, 86, 19)
        c.curve_to(94, 21.5, 99, 24, 104, 25.5)
        c.line_to(104, 31.5)
        c.curve_to(96, 34, 86, 38.5, 72, 40.5)
        c.curve_to(56, 43, 36, 43.5, 20, 40)
        c.curve_to(11, 38.5, 5, 34, 1.5, 29)
        c.close_path()

    fins_back()
    # Dorsal fin.
    c.move_to(46, 16.5)
    c.curve_to(52, 12, 57, 6, 61, 1.5)
    c.curve_to(62, 7, 64, 12, 71, 17)
    c.close_path()
    fill_stroke(c, vgrad(1, 17, back), outline, 1.1)
    # Second dorsal and anal fins.
    c.move_to(88, 20.5)
    c.curve_to(91, 18.5, 93, 16.5, 94.5, 15)
    c.curve_to(94.5, 17.5, 95.5, 20, 97, 22.5)
    c.close_path()
    fill_stroke(c, rgb(0x4C677C), outline, 0.9)
    c.move_to(84, 37)
    c.curve_to(88, 39, 90, 41, 91.5, 43)
    c.curve_to(92, 40.5, 93, 38, 94, 35)
    c.close_path()
    fill_stroke(c, rgb(0x7E93A2), outline, 0.9)

    # Body: pale belly, counter-shaded back above a wavy line.
    body()
    c.set_source(vgrad(30, 44, [(0, 0xD3DEE5), (1, 0xA9BAC6)]))
    c.fill()
    c.save()
    body()
    c.clip()
    c.move_to(0, 31)
    c.curve_to(12, 34.5, 22, 35.5, 36, 33.5)
    c.curve_to(52, 31.5, 60, 35, 76, 33.5)
    c.curve_to(90, 32, 98, 29, 110, 28.5)
    c.line_to(110, 0)
    c.line_to(0, 0)
    c.close_path()
    c.set_source(vgrad(14, 35, back))
    c.fill()
    # Sheen along the back.
    ellipse(c, 50, 19.5, 30, 2.0)
    c.set_source_rgba(1, 1, 1, 0.22)
    c.fill()
    # Gill slits.
    for gx in (27, 30.5, 34, 37.5):
        c.move_to(gx, 23.5)
        c.curve_to(gx - 1.6, 27, gx - 1.6, 31, gx, 34)
        c.set_source_rgba(*rgb(0x2C4050, 0.75))
        c.set_line_width(0.9)
        c.stroke()
    # Mouth.
    c.move_to(8, 34.8)
    c.curve_to(11, 36.6, 15, 37, 19.5, 36.2)
    c.set_source_rgba(*rgb(0x3A4A56, 0.9))
    c.set_line_width(0.9)
    c.stroke()
    c.restore()
    body()
    c.set_source_rgba(*outline)
    c.set_line_width(1.1)
    c.stroke()

    # Near pectoral fin, sweeping back and down.
    c.move_to(33, 38)
    c.curve_to(40, 42, 49, 47.5, 57, 53)
    c.curve_to(53, 46, 48, 41.5, 45, 38.5)
    c.close_path()
    fill_stroke(c, vgrad(37, 53, [(0, 0x6A869B), (1, 0x3E5A70)]), outline, 1.0)
    # Eye.
    c.arc(15.5, 26.5, 1.9, 0, 2 * math.pi)
    c.set_source_rgba(*rgb(0x0E151B))
    c.fill()
    c.arc(15.0, 25.9, 0.6, 0, 2 * math.pi)
    c.set_source_rgba(1, 1, 1, 0.85)
    c.fill()
    save(s, "shark.png")


# ---------------------------------------------------------------- coin

def star(c, cx, cy, r_out, r_in, points=5):
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = -math.pi / 2 + k * math.pi / points
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        c.line_to(x, y) if k else c.move_to(x, y)
    c.close_path()


def make_coin():
    w, h = 26, 26
    s, c = canvas(w, h)
    cx, cy = 13.0, 13.0
    c.arc(cx, cy, 11.9, 0, 2 * math.pi)
    fill_stroke(c, vgrad(1, 25, [(0, 0xFFF0A0), (0.35, 0xFFD23C), (1, 0xB87A06)]),
                rgb(0x6A4300), 1.2)
    # Recessed face: lit from above, so its upper inner edge is in shadow.
    c.arc(cx, cy, 8.6, 0, 2 * math.pi)
    c.set_source(vgrad(4.4, 21.6, [(0, 0xA8740A), (0.5, 0xDDA424), (1, 0xF6CC52)]))
    c.fill_preserve()
    c.set_source_rgba(*rgb(0x8A5A04, 0.9))
    c.set_line_width(0.8)
    c.stroke()
    # Embossed star: shadow, highlight, then face.
    star(c, cx + 0.6, cy + 1.1, 6.0, 2.6)
    c.set_source_rgba(*rgb(0x7A4E02, 0.85))
    c.fill()
    star(c, cx - 0.4, cy - 0.2, 6.0, 2.6)
    c.set_source_rgba(*rgb(0xFFF8D0))
    c.fill()
    star(c, cx, cy + 0.3, 5.6, 2.4)
    c.set_source(vgrad(7, 19, [(0, 0xFFEE90), (1, 0xF0B020)]))
    c.fill()
    # Glint on the rim.
    c.arc(cx, cy, 10.3, math.pi * 1.1, math.pi * 1.45)
    c.set_source_rgba(1, 1, 0.95, 0.9)
    c.set_line_width(1.3)
    c.stroke()
    save(s, "coin.png")


# ---------------------------------------------------------------- fuel can

def make_fuel():
    w, h = 26, 34
    s, c = canvas(w, h)
    outline = rgb(0x4E0A06)
    red = [(0, 0xFF6A4E), (0.3, 0xE23A24), (1, 0x8E160C)]

    # Handle with its grip hole.
    rounded_rect(c, 3.5, 1.5, 13, 9, 3)
    rounded_rect(c, 6.5, 3.8, 7, 3.6, 1.5)
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(c, vgrad(1, 10, red), outline, 1.0)
    c.set_fill_rule(cairo.FILL_RULE_WINDING)
    # Spout cap.
    c.move_to(17.5, 9)
    c.line_to(18.5, 3.5)
    c.line_to(23.5, 3.5)
    c.line_to(23.5, 9)
    c.close_path()
    fill_stroke(c, vgrad(3, 9, [(0, 0xC9CED2), (1, 0x5E666C)]), rgb(0x22282C), 0.9)
    c.rectangle(18.9, 4.2, 4.2, 1.0)
    c.set_source_rgba(1, 1, 1, 0.6)
    c.fill()

    # Body.
    rounded_rect(c, 1.5, 8.5, 23, 24.5, 3.2)
    fill_stroke(c, vgrad(8, 33, red), outline, 1.1)
    # Embossed cross typical of jerry cans, faint.
    c.save()
    rounded_rect(c, 4, 11, 18, 19.5, 2)
    c.clip()
    for x0, x1 in ((4, 22), (22, 4)):
        c.move_to(x0, 11)
        c.line_to(x1, 30.5)
        c.set_source_rgba(*rgb(0x8E160C, 0.5))
        c.set_line_width(2.2)
        c.stroke()
        c.move_to(x0, 10.3)
        c.line_to(x1, 29.8)
        c.set_source_rgba(1, 0.75, 0.65, 0.35)
        c.set_line_width(0.8)
        c.stroke()
    c.restore()
    # Light label with a bold F.
    rounded_rect(c, 6, 14.5, 14, 13, 2)
    fill_stroke(c, vgrad(14.5, 27.5, [(0, 0xFFF6E2), (1, 0xE3D2AE)]), rgb(0x7A2A14), 0.8)
    c.move_to(10, 17)
    c.line_to(16.5, 17)
    c.line_to(16.5, 19.3)
    c.line_to(12.6, 19.3)
    c.line_to(12.6, 20.5)
    c.line_to(15.6, 20.5)
    c.line_to(15.6, 22.7)
    c.line_to(12.6, 22.7)
    c.line_to(12.6, 25.2)
    c.line_to(10, 25.2)
    c.close_path()
    c.set_source_rgba(*rgb(0xB8180C))
    c.fill()
    # Sheen across the top of the body.
    rounded_rect(c, 3.5, 9.8, 19, 1.6, 0.8)
    c.set_source_rgba(1, 1, 1, 0.35)
    c.fill()
    save(s, "fuel-can.png")


# ---------------------------------------------------------------- mine, chain, lights

MINE_CX, MINE_CY, MINE_R = 43.5, 41.0, 34.5
# Directions of the game's seven lights (clockwise from straight up);
# the bottom is left free for the chain.
LIGHT_ANGLES = [0, 45, 90, 135, 225, 270, 315]


def polar(cx, cy, deg, r):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def make_mine():
    w, h = 87, 80
    s, c = canvas(w, h)
    cx, cy, r = MINE_CX, MINE_CY, MINE_R
    outline = rgb(0x0E1418)
    metal = [(0, 0x8C9AA4), (0.45, 0x4F5C66), (1, 0x1E262C)]

    # Spikes between the lights; the two either side of the chain are short.
    for k in range(8):
        deg = 22.5 + 45 * k
        length = 43.5 if k not in (3, 4) else 40.5
        bx1, by1 = polar(cx, cy, deg - 7, r - 3)
        bx2, by2 = polar(cx, cy, deg + 7, r - 3)
        tx, ty = polar(cx, cy, deg, length)
        c.move_to(bx1, by1)
        c.line_to(tx, ty)
        c.line_to(bx2, by2)
        c.close_path()
        fill_stroke(c, vgrad(0, h, [(0, 0x9AA6AE), (1, 0x2A333A)]), outline, 1.0)
    # Sockets the lamps sit in.
    for deg in LIGHT_ANGLES:
        c.save()
        c.translate(*polar(cx, cy, deg, r))
        c.rotate(math.radians(deg))
        c.move_to(-6.5, 3)
        c.line_to(-4.2, -4.5)
        c.line_to(4.2, -4.5)
        c.line_to(6.5, 3)
        c.close_path()
        c.restore()
        fill_stroke(c, vgrad(0, h, [(0, 0x7E8A92), (1, 0x252D33)]), outline, 1.0)
    # Mooring eye at the bottom, where the chain starts.
    c.move_to(cx - 5, cy + r - 3)
    c.line_to(cx - 3, h - 0.6)
    c.line_to(cx + 3, h - 0.6)
    c.line_to(cx + 5, cy + r - 3)
    c.close_path()
    fill_stroke(c, vgrad(cy + r - 3, h, [(0, 0x5B666E), (1, 0x2A3238)]), outline, 1.0)

    # Sphere, lit from above and a little from the left.
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source(rgrad(cx, cy, 1.5, cx - 9, cy - 15, r, metal))
    c.fill()
    # Cool rim light from the water below.
    c.save()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.clip()
    c.arc(cx, cy + 3, r + 1, math.radians(25), math.radians(155))
    c.set_source_rgba(*rgb(0x5E8FAE, 0.45))
    c.set_line_width(3.0)
    c.stroke()
    # Equator seam with rivets, bent to show the sphere's curve.
    ellipse(c, cx, cy + 2, r, 9)
    c.set_source_rgba(0.05, 0.07, 0.08, 0.6)
    c.set_line_width(1.6)
    c.stroke()
    ellipse(c, cx, cy + 1, r, 9)
    c.set_source_rgba(0.75, 0.82, 0.87, 0.35)
    c.set_line_width(0.8)
    c.stroke()
    for k in range(-4, 5):
        a = k * 0.33
        rx, ry = cx + r * math.sin(a) * 0.97, cy + 2 + 9 * math.cos(a) * 0.97 + 0.5
        c.arc(rx, ry, 1.05, 0, 2 * math.pi)
        c.set_source_rgba(*rgb(0x9AA8B2, 0.8))
        c.fill()
    # Specular highlight.
    ellipse(c, cx - 11, cy - 20, 11, 6.5)
    c.set_source(rgrad(cx - 11, cy - 20, 0, cx - 11, cy - 20, 11,
                       [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.0))]))
    c.fill()
    c.restore()
    c.arc(cx, cy, r, 0, 2 * math.pi)
    c.set_source_rgba(*outline)
    c.set_line_width(1.2)
    c.stroke()
    save(s, "mine.png")


def make_chain():
    w, h = 5, 10
    s, c = canvas(w, h)
    outline = rgb(0x151B1F, 0.95)
    # A side-on link runs through each face-on link; drawn once per tile and
    # once shifted by the tile height so it wraps into the next tile.
    for shift in (-h, 0):
        rounded_rect(c, 1.6, 6.3 + shift, 1.8, 7.4, 0.9)
        fill_stroke(c, vgrad(6 + shift, 14 + shift, [(0, 0x7C8890), (1, 0x3A444B)]),
                    outline, 0.6)
    ellipse(c, 2.5, 4.5, 2.05, 3.55)
    ellipse(c, 2.5, 4.5, 0.7, 1.9)
    c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    c.set_source(vgrad(1, 8, [(0, 0xA7B3BA), (0.5, 0x66727A), (1, 0x343E45)]))
    c.fill_preserve()
    c.set_fill_rule(cairo.FILL_RULE_WINDING)
    c.set_source_rgba(*outline)
    c.set_line_width(0.6)
    c.stroke()
    save(s, "chain.png")


LIGHT_LEVELS = [1.0, 1.0, 0.8, 0.5, 0.22, 0.05, 0.05, 0.3, 0.65, 0.92]


def make_lights():
    fw, fh = 15, 14
    cx, cy = 7.5, 7.0

    def draw(c, i):
        k = LIGHT_LEVELS[i]
        # Halo: thin, and only while lit.
        if k > 0.15:
            c.arc(cx, cy, 7.0, 0, 2 * math.pi)
            c.set_source(rgrad(cx, cy, 4.5, cx, cy, 7.0, [
                (0, (1.0, 0.5, 0.3, 0.85 * k)), (1, (1.0, 0.45, 0.25, 0.0))]))
            c.fill()
        # Housing.
        c.arc(cx, cy, 5.0, 0, 2 * math.pi)
        fill_stroke(c, vgrad(2, 12, [(0, 0x6C757C), (1, 0x1E2428)]), rgb(0x0E1215), 0.8)
        # Glass: deep red when dark, white-hot centre when lit.
        c.arc(cx, cy, 3.7, 0, 2 * math.pi)
        core = ramp([(0, 0x3A0604), (0.5, 0xE02418), (1, 0xFFF2E0)], k)
        mid = ramp([(0, 0x2A0403), (0.5, 0xA0140C), (1, 0xFF5A36)], k)
        edge = ramp([(0, 0x1A0202), (1, 0xD01810)], k)
        c.set_source(rgrad(cx, cy, 0, cx - 0.6, cy - 0.8, 3.7,
                           [(0, core), (0.55, mid), (1, edge)]))
        c.fill()
        # Glass glint stays, so a dark lamp still reads as a lamp.
        ellipse(c, cx - 1.2, cy - 1.6, 1.3, 0.8)
        c.set_source_rgba(1, 1, 1, 0.55 + 0.3 * k)
        c.fill()

    save(strip(10, fw, fh, draw), "lights-red.png")


# ---------------------------------------------------------------- flare

def make_flare():
    fw, fh = 26, 26
    cx, cy = 13.0, 13.0

    def draw(c, i):
        # Frame 0 burns steadily; later frames shrink, redden and dim.
        t = i / 9.0
        k = 1.0 - t
        glow_r = 11.5 - 6.5 * t
        core_r = 3.6 - 2.2 * t
        c.arc(cx, cy, glow_r, 0, 2 * math.pi)
        c.set_source(rgrad(cx, cy, 0, cx, cy, glow_r, [
            (0.0, with_alpha(ramp([(0, 0xB02008), (1, 0xFFD070)], k), 1.0)),
            (0.45, with_alpha(ramp([(0, 0x801404), (1, 0xFF5A1E)], k), 0.9)),
            (0.75, with_alpha(ramp([(0, 0x701004), (1, 0xFF4A14)], k), 0.55)),
            (1.0, (0.9, 0.1, 0.05, 0.0))]))
        c.fill()
        c.arc(cx, cy, core_r, 0, 2 * math.pi)
        c.set_source(rgrad(cx, cy, 0, cx - 0.5, cy - 0.7, core_r, [
            (0, ramp([(0, 0xFF8A3A), (1, 0xFFFFFF)], k)),
            (1, ramp([(0, 0xD03A10), (1, 0xFFE08A)], k))]))
        c.fill()
        # Sparks around the burning flare, fewer as it dies.
        rnd = random.Random(100 + i)
        for n in range(int(6 * k + 0.5)):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(glow_r * 0.55, glow_r * 0.85)
            c.arc(cx + d * math.cos(a), cy + d * math.sin(a), 0.8, 0, 2 * math.pi)
            c.set_source_rgba(1, 0.92, 0.6, 0.9 * k)
            c.fill()

    save(strip(10, fw, fh, draw), "flare.png")


# ---------------------------------------------------------------- explosion

EX_CX, EX_CY = 61.0, 59.0
FIRE = [(0.0, 0x5A2418), (0.3, 0xC8401A), (0.55, 0xFF8A1E), (0.8, 0xFFD040), (1.0, 0xFFFBE0)]


def make_explosion():
    fw, fh, frames = 128, 128, 40
    rnd = random.Random(1234)
    fire = []
    for n in range(22):
        a = 2 * math.pi * n / 22 + rnd.uniform(-0.15, 0.15)
        fire.append((a, rnd.uniform(10, 24), rnd.uniform(16, 22), rnd.randint(0, 4)))
    # Far puffs first so the nearer ones overlap them without a spiral.
    fire.sort(key=lambda p: -p[1])
    smoke = []
    for n in range(16):
        a = 2 * math.pi * n / 16 + rnd.uniform(-0.2, 0.2)
        smoke.append((a, rnd.uniform(12, 24), rnd.uniform(15, 19), rnd.randint(5, 11)))
    smoke.sort(key=lambda p: -p[1])
    bubbles = []
    for n in range(14):
        a = rnd.uniform(0, 2 * math.pi)
        bubbles.append((a, rnd.uniform(18, 38), rnd.uniform(1.2, 2.4), rnd.randint(10, 20),
                        rnd.uniform(0.6, 1.2)))

    def fade(i):
        # Everything is gone by the last frame.
        if i >= frames - 1:
            return 0.0
        return 1.0 if i <= 24 else max(0.0, (frames - 2 - i) / (frames - 2 - 24.0)) ** 1.3

    def puff(c, px, py, pr, inner, outer, alpha, soft, lit=0.4):
        c.arc(px, py, pr, 0, 2 * math.pi)
        c.set_source(rgrad(px, py, 0, px - pr * lit * 0.6, py - pr * lit, pr, [
            (0, with_alpha(inner, alpha)),
            (soft, with_alpha(outer, alpha)),
            (1, with_alpha(outer, 0.0))]))
        c.fill()

    def draw(c, i):
        f = fade(i)
        if f <= 0.0:
            return
        cx, cy = EX_CX, EX_CY
        # Pressure ring racing outwards through the water.
        if 1 <= i <= 7:
            rr = 20 + 5.2 * i
            c.arc(cx, cy, rr, 0, 2 * math.pi)
            c.set_source_rgba(0.85, 0.95, 1.0, 0.55 * (1 - (i - 1) / 7.0))
            c.set_line_width(2.4 - 0.2 * i)
            c.stroke()
        # Smoke under the fire, drifting up as it spreads.
        for a, d, rs, start in smoke:
            age = i - start
            if age < 0:
                continue
            g = 1 - math.exp(-age / 7.0)
            px = cx + math.cos(a) * d * (0.5 + 0.6 * g)
            py = cy + math.sin(a) * d * (0.5 + 0.6 * g) - min(age, 20) * 0.3
            pr = rs * (0.65 + 0.55 * g)
            alpha = min(1.0, age / 3.0) * 0.85 * f
            light = ramp([(0, 0x6A5E58), (1, 0x8C8884)], min(1.0, age / 16.0))
            dark = ramp([(0, 0x2E2826), (1, 0x4E4C4C)], min(1.0, age / 16.0))
            puff(c, px, py, pr, light, dark, alpha, 0.55)
        # One hot body holds the fireball together ...
        if i <= 16:
            heat = 1.0 - i / 16.0
            br = 18 + 30 * (1 - math.exp(-i / 3.0))
            puff(c, cx, cy, br, ramp(FIRE, heat + 0.15), ramp(FIRE, heat - 0.25),
                 min(1.0, heat * 2.5) * f, 0.6, 0.1)
        # ... and puffs that cool from white through orange to dark red.
        for a, d, rf, start in fire:
            age = i - start
            if age < 0:
                continue
            heat = 1.0 - age / 16.0
            if heat <= 0:
                continue
            g = 1 - math.exp(-age / 3.5)
            px = cx + math.cos(a) * d * (0.3 + 0.9 * g)
            py = cy + math.sin(a) * d * (0.3 + 0.9 * g) - min(3.0, max(0, age - 6) * 0.35)
            pr = rf * (0.45 + 0.75 * g)
            puff(c, px, py, pr, ramp(FIRE, heat + 0.1), ramp(FIRE, heat - 0.2),
                 min(1.0, heat * 2.2) * f, 0.65, 0.15)
        # Flash at the very start.
        if i <= 4:
            k = 1 - i / 5.0
            fr = 16 + 9 * i
            c.arc(cx, cy, fr, 0, 2 * math.pi)
            c.set_source(rgrad(cx, cy, 0, cx, cy, fr, [
                (0, (1, 1, 0.95, k)), (0.5, (1, 0.95, 0.7, 0.8 * k)), (1, (1, 0.85, 0.4, 0))]))
            c.fill()
            if i <= 1:
                for n in range(8):
                    a = n * math.pi / 4 + 0.3
                    ln = (34 if n % 2 == 0 else 22) + 12 * i
                    c.move_to(cx + 4 * math.cos(a + 0.5), cy + 4 * math.sin(a + 0.5))
                    c.line_to(cx + ln * math.cos(a), cy + ln * math.sin(a))
                    c.line_to(cx + 4 * math.cos(a - 0.5), cy + 4 * math.sin(a - 0.5))
                    c.close_path()
                    c.set_source(rgrad(cx, cy, 0, cx, cy, ln, [
                        (0, (1, 1, 0.9, 0.95 * k)), (1, (1, 0.9, 0.5, 0))]))
                    c.fill()
        # Bubbles rising from the blast.
        for a, d, br, start, speed in bubbles:
            age = i - start
            if age < 0:
                continue
            bx = cx + math.cos(a) * d + math.sin(age * 0.7 + a) * 1.2
            by = cy + math.sin(a) * d * 0.8 - age * speed * 1.6
            if by - br < 4:
                continue
            ba = min(1.0, age / 2.0) * f
            c.arc(bx, by, br, 0, 2 * math.pi)
            c.set_source_rgba(0.85, 0.95, 1.0, 0.7 * ba)
            c.set_line_width(0.9)
            c.stroke()
            c.arc(bx - br * 0.35, by - br * 0.35, br * 0.3, 0, 2 * math.pi)
            c.set_source_rgba(1, 1, 1, 0.8 * ba)
            c.fill()

    save(strip(frames, fw, fh, draw), "explosion.png", cut=12)


# ---------------------------------------------------------------- waves

def make_waves():
    w, h = 202, 20
    s, c = canvas(w, h)
    period = float(w)

    def front(x):
        # Whole periods over the tile width so the tile wraps seamlessly;
        # the raised cosine gives pointed crests and wide troughs.
        p = 2 * math.pi * x / period
        crest = (0.5 + 0.5 * math.cos(4 * p)) ** 2.5
        swell = 0.5 + 0.5 * math.cos(2 * p + 0.7)
        return 14.0 - crest * (6.5 + 4.0 * swell) - 1.2 * swell

    def back(x):
        p = 2 * math.pi * x / period
        crest = (0.5 + 0.5 * math.cos(3 * p + 2.1)) ** 2.0
        return 12.5 - 7.0 * crest

    def outline(f):
        x = -4.0
        c.move_to(x, f(x))
        while x < w + 4:
            x += 0.5
            c.line_to(x, f(x))

    def body(f):
        outline(f)
        c.line_to(w + 4, h + 1)
        c.line_to(-4, h + 1)
        c.close_path()

    # A farther swell between the front crests, a shade darker than the sky.
    body(back)
    c.set_source(vgrad(5, h, [(0, 0x3585B5), (1, 0x3079A8)]))
    c.fill()
    outline(back)
    c.set_source_rgba(*rgb(0x8CC6E6, 0.55))
    c.set_line_width(1.0)
    c.stroke()

    # Front waves; the bottom rows are exactly the sea colour.
    body(front)
    c.set_source(vgrad(2, h, [(0, 0x3A87B8), (0.45, 0x3179A8), (0.75, SEA), (1, SEA)]))
    c.fill()
    # Foam cap, thick on the crests and thinning down the slopes.
    c.set_line_cap(cairo.LINE_CAP_BUTT)
    x = -4.0
    while x < w + 4:
        y0, y1 = front(x), front(x + 0.5)
        lift = max(0.0, min(1.0, (14.0 - min(y0, y1)) / 11.7))
        c.move_to(x, y0 + 0.5 + 0.6 * lift)
        c.line_to(x + 0.5, y1 + 0.5 + 0.6 * lift)
        c.set_source_rgba(0.9, 0.97, 1.0, 0.45 + 0.55 * lift)
        c.set_line_width(1.0 + 1.4 * lift)
        c.stroke()
        x += 0.5
    save(s, "waves.png")


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (make_sun, make_sub, make_torpedo, make_shark, make_coin, make_fuel,
                 make_mine, make_chain, make_lights, make_flare, make_explosion, make_waves):
        make()
    # The application icons, drawn from the same submarine.
    import make_icons
    make_icons.main()


if __name__ == "__main__":
    main()
