#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""Writes the benchmarks' 24-bit skins, the same bytes for the same arguments.

usage: bench/gen_skins.py [OUTDIR] [--only NAME ...]      (Debian's python3-numpy, python3-pil)

Two families:
  s1024_c50k, s4096_c1m, ...  skins of a set number of distinct colours (the census and save
                              timings, bench/peers/batch_squadron.py): camouflage regions,
                              lighting, panel lines and rivets, and grain whose strength is
                              searched until the count is within about 1 % of the target;
  full_4096, metal_1024, ...  skins as painters make them (bench/painted_skins.py), with the
                              marks that bench/peers/palette.py paints on them.
OUTDIR defaults to a new temporary folder. One line per skin: its name and distinct colours.
"""
import argparse
import os
import sys
import tempfile

import numpy as np
from PIL import Image

import painted_skins

# name: width and height, target distinct colours, seed
COUNTED = {
    "s0512_c5k": (512, 5_000, 11),
    "s1024_c200": (1024, 200, 21),
    "s1024_c50k": (1024, 50_000, 22),
    "s2048_c200k": (2048, 200_000, 31),
    "s4096_c200": (4096, 200, 41),
    "s4096_c1m": (4096, 1_200_000, 42),
}

CAMO = np.array([(74, 83, 54), (107, 112, 72), (139, 119, 84), (92, 74, 56), (122, 126, 122),
                 (58, 66, 48)], dtype=np.float32)


def smooth_noise(rng, h, w, cells):
    """Smooth field ~N(0,1) of size h x w from a cells x cells random grid."""
    small = rng.standard_normal((cells, cells)).astype(np.float32)
    im = Image.fromarray(small, mode="F").resize((w, h), Image.BICUBIC)
    return np.asarray(im, dtype=np.float32)


def build_layers(w, h, seed):
    """Everything that does not depend on the tuning parameter."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    # camouflage regions: warped Voronoi cells
    k = 9
    warp = 0.12 * max(w, h)
    wx = xx + warp * smooth_noise(rng, h, w, 5)
    wy = yy + warp * smooth_noise(rng, h, w, 5)
    seeds = rng.uniform(0, 1, (k, 2)) * (w, h)
    region = np.zeros((h, w), np.int32)
    best = np.full((h, w), np.inf, np.float32)
    for i, (sx, sy) in enumerate(seeds):
        d = (wx - sx) ** 2 + (wy - sy) ** 2
        m = d < best
        best[m] = d[m]
        region[m] = i
    del wx, wy, best
    colour_of_region = rng.integers(0, len(CAMO), k)
    colour_of_region[: len(CAMO)] = rng.permutation(len(CAMO))  # use all colours
    base_idx = colour_of_region[region]
    # lighting: top-to-bottom gradient + slow blotchy weathering, in [-1, 1]
    light = 0.6 * (yy / h - 0.5) * -2 + 0.4 * np.tanh(smooth_noise(rng, h, w, 7))
    light = np.clip(light, -1, 1)
    # panel lines on an irregular grid (width grows with the size)
    lw = max(1, w // 1024)
    panel = np.zeros((h, w), bool)
    rivet_l = np.zeros((h, w), bool)
    rivet_d = np.zeros((h, w), bool)
    ys = np.sort(rng.integers(0, h - lw, 7 + h // 256))
    xs = np.sort(rng.integers(0, w - lw, 9 + w // 256))
    pitch = 8 * lw + 4
    off = 3 * lw + 1
    for y in ys:
        panel[y:y + lw, :] = True
        x0, x1 = sorted(rng.integers(0, w, 2))
        for x in range(x0, x1, pitch):
            if y + off + lw < h:
                rivet_l[y + off:y + off + lw, x:x + lw] = True
            if y - off >= 0:
                rivet_d[y - off:y - off + lw, x:x + lw] = True
    for x in xs:
        y0, y1 = sorted(rng.integers(0, h, 2))
        panel[y0:y1, x:x + lw] = True
        for y in range(y0, y1, pitch):
            if x + off + lw < w:
                rivet_l[y:y + lw, x + off:x + off + lw] = True
    grain = rng.standard_normal((h, w, 3), dtype=np.float32)
    return base_idx, light, panel, rivet_l, rivet_d, grain


def render(layers, levels, sigma):
    base_idx, light, panel, rivet_l, rivet_d, grain = layers
    if levels:  # quantised shading: few distinct shades per camo colour
        shade = np.round((light + 1) / 2 * (levels - 1)) / (levels - 1) * 2 - 1
    else:
        shade = light
    factor = 1 + 0.22 * shade
    factor = np.where(panel, factor * 0.55, factor)
    factor = np.where(rivet_l, factor * 1.25, factor)
    factor = np.where(rivet_d, factor * 0.8, factor)
    rgb = CAMO[base_idx] * factor[..., None]
    if sigma > 0:
        rgb += sigma * grain
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def distinct(img):
    p = (img[..., 0].astype(np.uint32) << 16) | (img[..., 1].astype(np.uint32) << 8) | img[..., 2]
    return int(np.count_nonzero(np.bincount(p.ravel(), minlength=1 << 24)))


def tune(layers, target):
    """Return (img, count, param description)."""
    best = None
    if target <= 4000:  # search the number of shade levels, no grain
        for levels in range(2, 200):
            img = render(layers, levels, 0.0)
            n = distinct(img)
            if best is None or abs(n - target) < abs(best[1] - target):
                best = (img, n, f"levels={levels}")
            if n > target * 1.3:
                break
        return best
    lo, hi = 0.0, 64.0
    for _ in range(18):
        mid = (lo + hi) / 2
        img = render(layers, 0, mid)
        n = distinct(img)
        if best is None or abs(n - target) < abs(best[1] - target):
            best = (img, n, f"sigma={mid:.3f}")
        if abs(n - target) <= 0.01 * target:
            break
        if n < target:
            lo = mid
        else:
            hi = mid
    return best


def counted_skin(name):
    n, target, seed = COUNTED[name]
    return tune(build_layers(n, n, seed), target)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outdir", nargs="?")
    parser.add_argument("--only", nargs="*", choices=list(COUNTED) + list(painted_skins.SKINS))
    args = parser.parse_args()
    out = args.outdir or tempfile.mkdtemp(prefix="skins-")
    os.makedirs(out, exist_ok=True)
    print(f"# output folder: {out}")
    for name in args.only or list(COUNTED) + list(painted_skins.SKINS):
        if name in COUNTED:
            path = os.path.join(out, name + ".bmp")
            Image.fromarray(counted_skin(name), "RGB").save(path, "BMP")
        else:
            path = painted_skins.make_skin(name, out)
        print(f"{name}\t{distinct(np.asarray(Image.open(path).convert('RGB')))}", flush=True)
    for mark in painted_skins.MARKS:
        painted_skins.make_mark(mark, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
