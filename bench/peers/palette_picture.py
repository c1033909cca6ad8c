#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""The README's picture of the two palettes: a crop of the painted full skin beside the same
crop saved with the frequency and with the perceptual palette.

usage: bench/peers/palette_picture.py [--batch FILE] [--out docs/palettes.png]

The skin and its marks are full_1024 of bench/painted_skins.py, painted by gorvik-batch; the
crop holds the marks, the camouflage's edge, the underside and a roundel.
"""
import argparse
import os
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

import palette
import painted_skins

SKIN = "full_1024"
CROP = (470, 520, 870, 820)  # left, top, right, bottom
CAPTIONS = ("painted, 24 bits", "frequency palette", "perceptual palette")
GAP, CAPTION = 8, 26


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--batch", default=os.path.join(palette.ROOT, "build", "bin",
                                                        "gorvik-batch"))
    parser.add_argument("--out", default=os.path.join(palette.ROOT, "docs", "palettes.png"))
    args = parser.parse_args()
    batch = palette.Batch(args.batch)
    if not batch.perceptual:
        sys.exit(f"{args.batch} has no --palette: build one that has")
    work = tempfile.mkdtemp(prefix="gorvik-picture-")
    for mark in painted_skins.MARKS:
        painted_skins.make_mark(mark, work)
    skin = painted_skins.make_skin(SKIN, work)
    crops = []
    for bits, kind in ((24, None), (8, "frequent"), (8, "perceptual")):
        out = os.path.join(work, f"{kind or 'painted'}.bmp")
        palette.run(batch.argv(skin, work, out, bits=bits, palette=kind))
        crops.append(Image.open(out).convert("RGB").crop(CROP))
    width, height = CROP[2] - CROP[0], CROP[3] - CROP[1]
    picture = Image.new("RGB", (3 * width + 2 * GAP, height + CAPTION), "white")
    draw = ImageDraw.Draw(picture)
    font = ImageFont.truetype(painted_skins.FONT, 16)
    for i, (crop, caption) in enumerate(zip(crops, CAPTIONS)):
        picture.paste(crop, (i * (width + GAP), CAPTION))
        draw.text((i * (width + GAP) + 4, 4), caption, (20, 20, 20), font)
    picture.save(args.out, optimize=True)
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
