# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""Writes MAINICON.ico: a red star on an olive roundel, 32 x 32 and 16 x 16, 16 colours.

Usage: python3 make_mainicon.py [output]   (default: MAINICON.ico beside this script's folder)
"""
import math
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
BLACK, MAROON, OLIVE, RED, WHITE = 0, 1, 3, 9, 15
TRANSPARENT = None


def star_polygon(cx, cy, outer, inner):
    """The ten corners of a five-pointed star with one point straight up."""
    points = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def inside(polygon, x, y):
    """Even-odd rule: a point is inside when a ray from it crosses the outline an odd number of times."""
    crossings = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            crossings = not crossings
    return crossings


def picture(size):
    """Colour index per pixel, top row first; None where the icon is transparent."""
    centre = size / 2
    rim = size / 2 - 0.5
    # The small picture takes a smaller star so that its points stay apart from the rim.
    outer = size * (0.40 if size >= 32 else 0.34)
    star = star_polygon(centre, centre + size * 0.03, outer, outer * 0.4)
    edge = star_polygon(centre, centre + size * 0.03, outer + 1.2, outer * 0.4 + 0.8)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - centre, py - centre)
            if r > rim:
                row.append(TRANSPARENT)
            elif inside(star, px, py):
                row.append(RED)
            elif size >= 32 and inside(edge, px, py):
                row.append(MAROON)
            elif r > rim - 1.2:
                row.append(BLACK)
            elif r > rim - (3.2 if size >= 32 else 2.2):
                row.append(WHITE)
            else:
                row.append(OLIVE)
        rows.append(row)
    return rows


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def icon_image(size):
    """One icon image: header, colour table, 4-bit colour rows, 1-bit transparency mask."""
    rows = picture(size)
    colour_rows = b""
    mask_rows = b""
    for row in reversed(rows):  # bottom-up
        nibbles = [BLACK if c is TRANSPARENT else c for c in row]
        colour_rows += padded(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        mask = b""
        for i, c in enumerate(row):
            bits = (bits << 1) | (1 if c is TRANSPARENT else 0)
            if i % 8 == 7:
                mask += bytes([bits])
                bits = 0
        mask_rows += padded(mask)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                         len(colour_rows) + len(mask_rows), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + table + colour_rows + mask_rows


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), os.pardir, "MAINICON.ico")
    images = [icon_image(32), icon_image(16)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(output, "wb") as out:
        out.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
