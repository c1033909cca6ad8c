#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""The Pillow and numpy side of the comparisons in compare.py, one job per process.

  start-pil                 the start-up alone: python and Pillow
  start-numpy               the start-up alone: python, numpy and Pillow
  decode-pil SKIN           Pillow reads the BMP into memory as RGB
  census-numpy SKIN         every colour counted in a 2**24 table (numpy bincount), ranked by
                            count, ties by colour
  save-pil SKIN OUT.bmp     the save as Pillow composes it: getcolors, the 256 most frequent
                            as the palette, quantize without dithering, save as 8-bit BMP,
                            read back
"""
import sys
from operator import itemgetter


def rgb(path):
    from PIL import Image
    image = Image.open(path)
    image.load()
    return image if image.mode == "RGB" else image.convert("RGB")


def census_numpy(path):
    import numpy as np
    pixels = np.asarray(rgb(path))
    packed = ((pixels[..., 0].astype(np.uint32) << 16) | (pixels[..., 1].astype(np.uint32) << 8)
              | pixels[..., 2]).ravel()
    counts = np.bincount(packed, minlength=1 << 24)
    colours = np.flatnonzero(counts)
    order = np.lexsort((colours, -counts[colours]))
    return colours[order]


def save_pil(path, out):
    from PIL import Image
    image = rgb(path)
    colours = image.getcolors(1 << 24)
    colours.sort(key=itemgetter(0), reverse=True)
    palette = Image.new("P", (1, 1))
    palette.putpalette([v for _, colour in colours[:256] for v in colour])
    image.quantize(palette=palette, dither=Image.Dither.NONE).save(out, "BMP")
    Image.open(out).load()


def main(argv):
    job = argv[1] if len(argv) > 1 else ""
    if job == "start-pil":
        import PIL.Image  # noqa: F401
    elif job == "start-numpy":
        import numpy  # noqa: F401
        import PIL.Image  # noqa: F401
    elif job == "decode-pil":
        rgb(argv[2])
    elif job == "census-numpy":
        census_numpy(argv[2])
    elif job == "save-pil":
        save_pil(argv[2], argv[3])
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
