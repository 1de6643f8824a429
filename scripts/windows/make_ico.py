#!/usr/bin/python3
"""Packs square PNG icons into one Windows .ico (PNG entries, as Windows
Vista and later read them): make_ico.py OUT.ico ICON.png..."""

import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("make_ico.py: not a PNG")
    width, height = struct.unpack(">II", png[16:24])
    if width != height or width > 256:
        raise SystemExit(f"make_ico.py: a {width}x{height} icon is not square or is over 256 pixels")
    return width


out, pictures = sys.argv[1], [open(name, "rb").read() for name in sys.argv[2:]]
pictures.sort(key=size_of)
header = struct.pack("<HHH", 0, 1, len(pictures))
offset = len(header) + 16 * len(pictures)
entries = b""
for png in pictures:
    side = size_of(png) % 256  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(pictures))
