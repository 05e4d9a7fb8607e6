#!/usr/bin/env python3
"""Writes every picture variant PictureFormatsTest reads, once per build.

    make_all_variants.py RESOURCES OUTDIR

OUTDIR/FORMAT/NAME.png for each format the game-level part plays on (every
class picture of resources/, the explosion strip only in the one-pixel
formats: converting it in Python takes long and its drawing is the same
blit), and OUTDIR/sub/FORMAT.png for each format the loading part checks.
A stamp file is written last, so a cut run is made again.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_variants  # noqa: E402

LOADING = ["palette", "grey", "greyalpha", "rgb", "rgb16", "bmp", "pixel", "pixelpalette"]
GAME = ["palette", "grey", "rgb", "bmp", "pixel", "pixelpalette"]
PICTURES = ["sub", "coin", "fuel-can", "mine", "chain", "lights-red", "explosion", "flare",
            "torpedo", "shark", "waves", "sun"]


def make(fmt, source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    sys.argv = ["make_variants.py", fmt, source, target]
    make_variants.main()


def main():
    resources, out = sys.argv[1:3]
    for fmt in LOADING:
        make(fmt, os.path.join(resources, "sub.png"), os.path.join(out, "sub", fmt + ".png"))
    for fmt in GAME:
        for name in PICTURES:
            if name == "explosion" and not fmt.startswith("pixel"):
                continue
            make(fmt, os.path.join(resources, name + ".png"), os.path.join(out, fmt, name + ".png"))
    with open(os.path.join(out, "stamp"), "w") as stamp:
        stamp.write("done\n")


if __name__ == "__main__":
    main()
