#!/usr/bin/env python3
"""Writes a Windows icon file holding the given PNG pictures as they are
(PNG entries, which Windows reads since Vista). Usage: make_ico.py OUT PNG..."""
import struct
import sys


def size_of(png):
    # The IHDR chunk's width and height.
    return struct.unpack(">II", png[16:24])


def main():
    out, pictures = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    entries, offset = b"", 6 + 16 * len(pictures)
    for png in pictures:
        w, h = size_of(png)
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(pictures))


if __name__ == "__main__":
    main()
