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
  save-numpy SKIN OUT.bmp   the same save exactly, as numpy and scipy do it fastest: the census
                            by bincount over packed colours, the 256 most frequent, each
                            distinct colour's nearest entry from a KD-tree over the palette
                            (scipy's cKDTree), every pixel through a 2**24 lookup table, saved
                            as 8-bit BMP by Pillow, read back
  write-all-shuffled OUT    a 4096 x 4096 24-bit BMP holding each of the 2**24 colours once,
                            in an order shuffled with a fixed seed
  write-dot-mark SKIN OUT   a 2 x 1 mark: the transparent key, then one pixel of the first
                            colour of a fixed sequence that SKIN lacks
  write-badge-mark OUT      an 18 x 20 mark of 359 colours (shaded stripes), the key in its
                            top-left pixel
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


def packed_pixels(path):
    import numpy as np
    pixels = np.asarray(rgb(path))
    packed = ((pixels[..., 0].astype(np.uint32) << 16) | (pixels[..., 1].astype(np.uint32) << 8)
              | pixels[..., 2])
    return packed


def channels(packed):
    import numpy as np
    return np.stack([(packed >> 16) & 255, (packed >> 8) & 255, packed & 255], axis=-1)


def save_numpy(path, out):
    import numpy as np
    from PIL import Image
    from scipy.spatial import cKDTree
    packed = packed_pixels(path)
    counts = np.bincount(packed.ravel(), minlength=1 << 24)
    colours = np.flatnonzero(counts)
    wanted = min(256, len(colours))
    top = np.argpartition(-counts[colours], wanted - 1)[:wanted]
    palette = colours[top[np.argsort(-counts[colours[top]], kind="stable")]]
    _, nearest = cKDTree(channels(palette)).query(channels(colours))
    table = np.zeros(1 << 24, np.uint8)
    table[colours] = nearest
    image = Image.fromarray(table[packed], "P")
    entries = channels(palette).astype(np.uint8).ravel().tolist()
    image.putpalette(entries + [0] * (768 - len(entries)))
    image.save(out, "BMP")
    Image.open(out).load()


def write_all_shuffled(out):
    import numpy as np
    from PIL import Image
    colours = np.random.default_rng(28).permutation(1 << 24).astype(np.uint32)
    Image.fromarray(channels(colours.reshape(4096, 4096)).astype(np.uint8), "RGB").save(out, "BMP")


KEY = (255, 0, 255)  # a mark's transparent colour, in its top-left pixel


def write_dot_mark(skin, out):
    import numpy as np
    from PIL import Image
    present = set(np.unique(packed_pixels(skin)).tolist())
    colour = next(c for c in range(0x03FA07, 1 << 24, 0x010203) if c not in present)
    dot = np.array([[KEY, ((colour >> 16) & 255, (colour >> 8) & 255, colour & 255)]], np.uint8)
    Image.fromarray(dot, "RGB").save(out, "BMP")


def write_badge_mark(out):
    import numpy as np
    from PIL import Image
    yy, xx = np.mgrid[0:18, 0:20]
    badge = np.stack([40 + (xx * 9) % 200, 30 + (yy * 11) % 190, 60 + ((xx + yy) * 5) % 150],
                     axis=-1).astype(np.uint8)
    badge[0, 0] = KEY
    Image.fromarray(badge, "RGB").save(out, "BMP")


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
    elif job == "save-numpy":
        save_numpy(argv[2], argv[3])
    elif job == "write-all-shuffled":
        write_all_shuffled(argv[2])
    elif job == "write-dot-mark":
        write_dot_mark(argv[2], argv[3])
    elif job == "write-badge-mark":
        write_badge_mark(argv[2])
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
