# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""Skins as painters make them at 24 bits, and the marks to paint on them, all seeded.

Each kind stacks the layers of a real skin: a coat, soft or hard camouflage, an underside fading
into the upper colours, weathering (blotches, dirt streaks, exhaust soot, grain), panel lines
with rivets, and anti-aliased decals (roundels, stars, numbers, stencils). The same name and
size always give the same file, byte for byte. SKINS lists each skin with the marking job that
bench/peers/palette.py paints on it.
"""
import os
from collections import namedtuple

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"  # fonts-liberation2
KEY = (255, 0, 255)  # the marks' transparent colour, in their top-left pixel

DARK_GREEN, DARK_EARTH = (62, 76, 46), (112, 90, 60)
OLIVE, GREY, SKY_BLUE = (86, 94, 66), (122, 126, 128), (150, 184, 208)
RED, WHITE, BLUE, YELLOW = (176, 34, 38), (232, 230, 222), (28, 52, 112), (236, 196, 40)
STENCIL = (34, 34, 32)


class Sheet:
    """The skin being painted, as floats so that layers blend without rounding."""

    def __init__(self, size, seed):
        self.size = size
        self.scale = size / 1024  # features keep their place and relative size at any size
        self.rng = np.random.default_rng(seed)
        self.rgb = np.zeros((size, size, 3), np.float32)

    def px(self, fraction):
        return int(round(fraction * self.size))

    def smooth(self, cells_x, cells_y=None):
        """A smooth field of unit spread; the grid is the same at every size, so is the field."""
        grid = self.rng.standard_normal((cells_y or cells_x, cells_x)).astype(np.float32)
        field = Image.fromarray(grid, "F").resize((self.size, self.size), Image.BICUBIC)
        return np.asarray(field)

    def fractal(self, cells=(3, 9, 27, 81)):
        field = sum(self.smooth(c) * 0.55 ** i for i, c in enumerate(cells))
        return field / np.sqrt(sum(0.55 ** (2 * i) for i in range(len(cells))))

    def fill(self, colour):
        self.rgb[:] = colour

    def blend(self, colour, alpha, y=0, x=0):
        """Colour over the sheet where alpha (h x w, 0 to 1) covers it, from the corner (x, y)."""
        h, w = alpha.shape
        region = self.rgb[y:y + h, x:x + w]
        a = alpha[:region.shape[0], :region.shape[1], None]
        region += (np.asarray(colour, np.float32) - region) * a

    def pixels(self):
        return np.clip(np.rint(self.rgb), 0, 255).astype(np.uint8)


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0, 1)
    return t * t * (3 - 2 * t)


# Layers --------------------------------------------------------------------------------------

def camouflage(sheet, colours, edge):
    """Blotches of each colour over the first, edge wide (in field units; 0 gives hard edges)."""
    sheet.fill(colours[0])
    for colour in colours[1:]:
        field = sheet.fractal((3, 7, 19))
        if edge == 0:
            alpha = (field > 0.2).astype(np.float32)
        else:
            alpha = smoothstep(0.2, 0.2 + edge, field)
        sheet.blend(colour, alpha)


def underside(sheet, colour, top, fade):
    """The underside's colour below a wavy line at top (a fraction of the height), fading in over
    fade, with the fuselage's roundness as a shading across it."""
    y = np.arange(sheet.size, dtype=np.float32)[:, None] / sheet.size
    wave = 0.02 * sheet.smooth(5, 1)[:1]  # one row: the line's waviness along the fuselage
    sheet.blend(colour, smoothstep(top + wave, top + wave + fade, y))
    shading = 1 + 0.12 * np.cos(np.pi * (y - 0.45)) - 0.06 + 0.03 * sheet.smooth(4)
    sheet.rgb *= shading[..., None]


def weathering(sheet, blotches, streaks, grain):
    """Lighter and darker blotches, dirt streaks running down, and photographic grain."""
    tone = 1 + blotches * sheet.fractal((4, 12, 36, 108))
    sheet.rgb *= tone[..., None]
    if streaks:
        dirt = np.clip(sheet.smooth(96, 3), 0, None) * streaks
        sheet.blend((58, 50, 40), dirt * np.linspace(0.3, 1, sheet.size, dtype=np.float32)[:, None])
    if grain:
        shape = (sheet.size, sheet.size)
        sheet.rgb += grain * sheet.rng.standard_normal(shape, np.float32)[..., None]
        sheet.rgb += 0.5 * grain * sheet.rng.standard_normal(shape + (3,), np.float32)


def exhaust(sheet, x, y, length):
    """Soot trailing back from an exhaust stub at (x, y), fractions of the size."""
    yy, xx = np.mgrid[0:sheet.size, 0:sheet.size].astype(np.float32) / sheet.size
    behind = np.clip((xx - x) / length, 0, None)
    spread = 0.012 + 0.03 * behind
    soot = np.exp(-(((yy - y - 0.01 * behind) / spread) ** 2)) * np.exp(-behind) * (xx > x)
    sheet.blend((36, 32, 30), 0.7 * soot * (0.8 + 0.2 * sheet.smooth(40)))


def panel_lines(sheet, darken=0.58):
    """Recessed panel lines on an irregular grid, with a highlight beside and rivets along."""
    n, width = sheet.size, max(1, sheet.size // 1024)
    factor = np.ones((n, n), np.float32)
    pitch = 8 * width + 4
    for y in np.sort(sheet.rng.integers(0, n - 3 * width, 14)):
        factor[y:y + width] *= darken
        factor[y + width:y + 2 * width] *= 1.1
        factor[y + 4 * width:y + 5 * width, ::pitch] *= 0.8  # rivets
    for x in np.sort(sheet.rng.integers(0, n - 3 * width, 18)):
        y0, y1 = np.sort(sheet.rng.integers(0, n, 2))
        factor[y0:y1, x:x + width] *= darken
        factor[y0:y1, x + width:x + 2 * width] *= 1.1
        factor[y0:y1:pitch, x + 4 * width:x + 5 * width] *= 0.8
    sheet.rgb *= factor[..., None]


# Decals: anti-aliased from four times their size (hard-edged when sharp) ----------------------

def coverage(w, h, draw, sharp=False, supersample=4):
    canvas = Image.new("L", (w * supersample, h * supersample), 0)
    draw(ImageDraw.Draw(canvas), supersample)
    alpha = np.asarray(canvas.resize((w, h), Image.BOX), np.float32) / 255
    return (alpha >= 0.5).astype(np.float32) if sharp else alpha


def disc(sheet, cx, cy, diameter, colour, sharp):
    d = sheet.px(diameter)
    alpha = coverage(d, d, lambda draw, s: draw.ellipse((0, 0, d * s - 1, d * s - 1), 255), sharp)
    sheet.blend(colour, alpha, sheet.px(cy) - d // 2, sheet.px(cx) - d // 2)


def roundel(sheet, cx, cy, diameter, sharp=False):
    for ratio, colour in ((1, YELLOW), (0.86, BLUE), (0.58, WHITE), (0.3, RED)):
        disc(sheet, cx, cy, diameter * ratio, colour, sharp)


def star(sheet, cx, cy, diameter, sharp=False):
    disc(sheet, cx, cy, diameter, BLUE, sharp)
    d = sheet.px(diameter)
    angles = np.pi / 2 + np.arange(10) * np.pi / 5
    radii = np.where(np.arange(10) % 2 == 0, 0.5, 0.19) * 0.96

    def points(draw, s):
        draw.polygon([(d * s * (0.5 + r * np.cos(a)), d * s * (0.5 - r * np.sin(a)))
                      for r, a in zip(radii, angles)], 255)

    sheet.blend(WHITE, coverage(d, d, points, sharp), sheet.px(cy) - d // 2, sheet.px(cx) - d // 2)


def text(sheet, x, y, height, words, colour, outline=None, sharp=False):
    """words at (x, y) with an optional darker outline; height is the font size's fraction."""
    size = max(6, sheet.px(height))
    stroke = max(1, size // 12) if outline else 0
    font = ImageFont.truetype(FONT, size * 4)
    left, top, right, bottom = font.getbbox(words, stroke_width=stroke * 4)
    w, h = (right - left) // 4 + 2, (bottom - top) // 4 + 2
    layers = ((outline, stroke), (colour, 0)) if outline else ((colour, 0),)
    for paint, width in layers:
        alpha = coverage(w, h, lambda draw, s: draw.text(
            (-left, -top), words, 255, font, stroke_width=width * 4, stroke_fill=255), sharp)
        sheet.blend(paint, alpha, sheet.px(y), sheet.px(x))


def stencils(sheet, sharp=False):
    for x, y, words in ((0.12, 0.30, "NO STEP"), (0.40, 0.34, "FUEL 100 OCT."),
                        (0.70, 0.42, "LIFT HERE"), (0.22, 0.52, "TRESTLE HERE"),
                        (0.56, 0.58, "OIL 8 GAL.")):
        text(sheet, x, y, 0.011, words, STENCIL, sharp=sharp)


def decals(sheet, sharp=False):
    roundel(sheet, 0.30, 0.40, 0.14, sharp)
    star(sheet, 0.78, 0.22, 0.10, sharp)
    text(sheet, 0.46, 0.36, 0.09, "27", WHITE, outline=STENCIL, sharp=sharp)
    stencils(sheet, sharp)


# The kinds -----------------------------------------------------------------------------------

def weathered_coat(sheet):
    """A plain coat, heavily weathered, with clean decals on top."""
    sheet.fill(OLIVE)
    panel_lines(sheet)
    exhaust(sheet, 0.08, 0.26, 0.5)
    weathering(sheet, 0.08, 0.25, 5.0)
    decals(sheet)


def weathered_decals(sheet):
    """Decals painted first, the weathering over them as over the coat."""
    sheet.fill(GREY)
    decals(sheet)
    panel_lines(sheet)
    exhaust(sheet, 0.1, 0.5, 0.6)
    weathering(sheet, 0.07, 0.2, 4.5)


def soft_camouflage(sheet):
    camouflage(sheet, (DARK_GREEN, DARK_EARTH, (96, 104, 88)), 0.25)
    panel_lines(sheet)
    weathering(sheet, 0.03, 0.08, 3.5)


def underside_gradient(sheet):
    sheet.fill(DARK_GREEN)
    underside(sheet, SKY_BLUE, 0.35, 0.3)
    panel_lines(sheet)
    weathering(sheet, 0, 0, 0.8)  # the gradient tool's fine noise, as painters keep it


def metal(sheet):
    """Bare metal as photographed: panels of slightly different tint and polish, brushing, noise."""
    n = sheet.size
    edges = np.linspace(0, n, 7).astype(int)
    for i, (y0, y1) in enumerate(zip(edges, edges[1:])):
        for j, (x0, x1) in enumerate(zip(edges, edges[1:])):
            tint = 166 + sheet.rng.normal(0, 6) + sheet.rng.normal(0, 2, 3) + (i + j) % 2 * 6
            sheet.rgb[y0:y1, x0:x1] = tint
    brushed = sheet.smooth(6, 512) + 0.5 * sheet.smooth(3, 160)  # streaks along x
    sheet.rgb *= (1 + 0.05 * brushed + 0.08 * sheet.fractal((2, 6, 18)))[..., None]
    sheet.rgb *= (1 + 0.18 * np.exp(-((np.arange(n) / n - 0.3) / 0.08) ** 2))[:, None, None]
    panel_lines(sheet, darken=0.5)
    weathering(sheet, 0.02, 0, 6.0)


def full_skin(sheet, sharp=False):
    """Camouflage above, the underside below, everything a squadron's skin carries."""
    camouflage(sheet, (DARK_GREEN, DARK_EARTH), 0 if sharp else 0.2)
    if sharp:
        return hard_details(sheet)
    underside(sheet, SKY_BLUE, 0.62, 0.04)
    panel_lines(sheet)
    exhaust(sheet, 0.06, 0.3, 0.45)
    weathering(sheet, 0.06, 0.12, 4.5)
    decals(sheet)
    roundel(sheet, 0.62, 0.78, 0.09)
    star(sheet, 0.16, 0.80, 0.07)
    text(sheet, 0.84, 0.70, 0.06, "S-14", YELLOW, outline=STENCIL)


def hard_details(sheet):
    """A few-colour skin: hard camouflage, two lines of shading, hard panel lines and decals."""
    sheet.rgb[sheet.size // 2:] *= 0.9
    panel_lines(sheet)
    decals(sheet, sharp=True)


def hard_camouflage(sheet):
    full_skin(sheet, sharp=True)


def eight_bit(sheet):
    """A skin once saved at 8 bits elsewhere: the full skin cut down to 256 colours."""
    full_skin(sheet)
    return Image.fromarray(sheet.pixels(), "RGB").quantize(256, Image.Quantize.MEDIANCUT)


KINDS = {
    "weathered_coat": weathered_coat,
    "weathered_decals": weathered_decals,
    "soft_camouflage": soft_camouflage,
    "underside_gradient": underside_gradient,
    "metal": metal,
    "full": full_skin,
    "hard_camouflage": hard_camouflage,
    "eight_bit": eight_bit,
}

# What bench/peers/palette.py paints on each skin: the mark, the count and the selection's
# corners (fractions of the size); few: a skin of few colours, where the frequency palette is
# the one to match.
Skin = namedtuple("Skin", "kind size seed mark count corners few")
SKINS = {
    "coat_1024": Skin("weathered_coat", 1024, 101, "bar", 24, (0.55, 0.06, 0.92, 0.12), False),
    "decals_1024": Skin("weathered_decals", 1024, 102, "flag", 18, (0.5, 0.08, 0.9, 0.16), False),
    "camo_1024": Skin("soft_camouflage", 1024, 103, "bar", 30, (0.1, 0.7, 0.5, 0.76), False),
    "underside_1024": Skin("underside_gradient", 1024, 104, "flag", 20, (0.1, 0.6, 0.5, 0.68),
                           False),
    "metal_1024": Skin("metal", 1024, 105, "bar", 24, (0.4, 0.2, 0.8, 0.26), False),
    "full_1024": Skin("full", 1024, 106, "flag", 16, (0.5, 0.56, 0.8, 0.62), False),
    "full_2048": Skin("full", 2048, 106, "flag_large", 16, (0.5, 0.56, 0.8, 0.62), False),
    "full_4096": Skin("full", 4096, 106, "flag_large", 30, (0.5, 0.56, 0.8, 0.62), False),
    "hard_camo_1024": Skin("hard_camouflage", 1024, 107, "bar", 24, (0.55, 0.06, 0.92, 0.12),
                           True),
    "eight_bit_1024": Skin("eight_bit", 1024, 108, "flag", 16, (0.5, 0.56, 0.8, 0.62), True),
}


def make_skin(name, folder):
    """Writes folder/NAME.bmp (8 bits for the 8-bit kind, 24 otherwise) and returns its path."""
    skin = SKINS[name]
    sheet = Sheet(skin.size, skin.seed)
    image = KINDS[skin.kind](sheet) or Image.fromarray(sheet.pixels(), "RGB")
    path = os.path.join(folder, name + ".bmp")
    image.save(path, "BMP")
    return path


# Marks ---------------------------------------------------------------------------------------

def bar_mark():
    """A yellow bar with a black outline and a red stripe: flat colours, hard edges."""
    mark = np.full((14, 30, 3), KEY, np.uint8)
    mark[1:13, 1:29] = (16, 16, 16)
    mark[2:12, 2:28] = (250, 206, 24)
    mark[2:12, 12:16] = (200, 24, 30)
    return mark


def flag_mark(scale):
    """A flag with a white disc, lit from the left (eight steps of shading), corners keyed."""
    h, w = 22 * scale, 32 * scale
    yy, xx = np.mgrid[0:h, 0:w]
    inside = ((yy - h / 2 + 0.5) ** 2 + (xx - w / 2 + 0.5) ** 2) < (0.3 * h) ** 2
    light = 1 - np.floor(xx / w * 8) / 8 * 0.3
    mark = np.where(inside[..., None], WHITE, RED) * light[..., None]
    mark = mark.astype(np.uint8)
    mark[[0, 0, -1, -1], [0, -1, 0, -1]] = KEY
    mark[:, :scale] = mark[:, -scale:] = (16, 16, 16)  # the staff and the fly's edge
    mark[0, 0] = mark[0, -1] = KEY
    return mark


MARKS = {"bar": bar_mark, "flag": lambda: flag_mark(1), "flag_large": lambda: flag_mark(2)}


def make_mark(name, folder):
    path = os.path.join(folder, f"mark_{name}.bmp")
    Image.fromarray(MARKS[name](), "RGB").save(path, "BMP")
    return path
