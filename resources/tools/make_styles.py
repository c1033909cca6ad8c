# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""Writes STYLE1.bmp (aligned stars) and STYLE2.bmp (staggered stars), 45 x 32, 16 colours.

Usage: python3 make_styles.py [folder]   (default: the folder above this script's)
"""
import os
import struct
import sys

# The 16 basic colours in their standard order, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
RED, WHITE = 9, 15
WIDTH, HEIGHT = 45, 32

# One 8 x 8 star, top row first: the columns that are red in each row.
STAR = [
    (3, 4),
    (3, 4),
    range(0, 8),
    range(1, 7),
    range(2, 6),
    range(2, 6),
    (1, 2, 5, 6),
    (1, 6),
]

# Top-left corners of the stars: per star row its top and the stars' left columns.
ALIGNED = [(1, (3, 14, 25, 36)), (12, (3, 14, 25, 36)), (23, (3, 14, 25, 36))]
STAGGERED = [(2, (3, 14, 25, 36)), (13, (9, 20, 31, 42)), (24, (3, 14, 25, 36))]


def picture(layout):
    """Colour index per pixel, top row first; stars running over the edge are cut off."""
    rows = [[WHITE] * WIDTH for _ in range(HEIGHT)]
    for top, lefts in layout:
        for left in lefts:
            for dy, columns in enumerate(STAR):
                for dx in columns:
                    x, y = left + dx, top + dy
                    if x < WIDTH and y < HEIGHT:
                        rows[y][x] = RED
    return rows


def bmp(rows):
    """A whole file: file header, info header, colour table, 4-bit rows bottom-up."""
    pixels = b""
    for row in reversed(rows):
        nibbles = row + [0] * (len(row) % 2)  # an odd width leaves a zero low nibble
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        pixels += line + b"\0" * (-len(line) % 4)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), os.pardir)
    for name, layout in (("STYLE1.bmp", ALIGNED), ("STYLE2.bmp", STAGGERED)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp(picture(layout)))


if __name__ == "__main__":
    main()
