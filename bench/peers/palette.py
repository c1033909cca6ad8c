#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""The 8-bit save's palettes against the common quantizers: how close, how fast.

usage: bench/peers/palette.py [--batch FILE] [--work DIR] [--quick] [--only NAME ...]
                              [--runs N] [--no-speed] [--notes FILE.md]

Quality: every skin of bench/painted_skins.py gets its marks from gorvik-batch, written at
24 bits: the painted skin every result is held against. The same painting is saved at 8 bits
with the frequency and the perceptual palette; the painted skin is also reduced to 256
colours by pngquant (256 --nofs), libimagequant called directly (bench/peers/liq_save.c,
speed 10, no dithering; compiled here where libimagequant-dev is installed), ImageMagick
(-colors 256, no dither, -compress none) and Pillow's median cut. For each: the mean and the 99th percentile (nearest rank) of the
CIEDE2000 difference per pixel, and the share of the mark pixels (those the painting changed)
kept exactly; then the perceptual palette's ratios to pngquant beside their targets.

Speed (unless --no-speed): the whole save of the 4096 skin as a process, perceptual palette
against pngquant on the same painted skin (as a PNG, which is what it reads) and against
libimagequant called directly (BMP in, 8-bit BMP out, synced; its threads as many as gorvik's
workers), on all cores and pinned to 2; against Pillow's FASTOCTREE (BMP in and out) pinned to
2; and against the frequency palette; alternating rounds, as compare.py times them.

--quick takes the 1024 skins and leaves the timing out. Skins and outputs stay in the work folder (a new
temporary one unless given) and are made again only when the generator changed. Without a
gorvik-batch that knows --palette, the perceptual columns say "not available".
"""
import argparse
import datetime
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from skimage.color import deltaE_ciede2000, rgb2lab

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import painted_skins  # noqa: E402  (bench/, beside this folder)
from compare import TWO_CORES, machine, timed_rounds  # noqa: E402
from compare import figure as spread  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
QUANTIZERS = ("frequent", "perceptual", "pngquant", "libimagequant", "imagemagick", "pillow")
SPEED_SKIN = "full_4096"
NOT_AVAILABLE = "not available"


def run(argv):
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode:
        sys.exit(f"{' '.join(argv)}: exit status {done.returncode}\n{done.stderr}")


class Batch:
    def __init__(self, path):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it with the dev preset")
        self.path = path
        help_text = subprocess.run([path, "--help"], capture_output=True, text=True).stdout
        self.perceptual = "--palette" in help_text

    def argv(self, skin, folder, output, bits=8, palette=None):
        """The marking job of the skin's row in SKINS, saved to output."""
        name = os.path.basename(skin)[:-4]
        job = painted_skins.SKINS[name]
        x1, y1, x2, y2 = (round(c * job.size) for c in job.corners)
        argv = [self.path, "--mark", os.path.join(folder, f"mark_{job.mark}.bmp"), "--from",
                f"{x1},{y1}", "--to", f"{x2},{y2}", "--count", str(job.count), "--bits", str(bits),
                "--overwrite", "--quiet", skin, "--output", output]
        return argv + (["--palette", palette] if palette else [])

    def revision(self):
        """The commit of the checkout the tool was built from, and whether it had changes."""
        folder = os.path.dirname(os.path.realpath(self.path))
        git = ["git", "-C", folder]
        head = subprocess.run(git + ["log", "-1", "--format=%h %s"], capture_output=True,
                              text=True).stdout.strip()
        dirty = subprocess.run(git + ["status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return (head or "not in a git checkout") + (" (with uncommitted changes)" if dirty else "")


class Liq:
    """bench/peers/liq_save.c, compiled into the work folder; unavailable without the library."""

    SOURCE = os.path.join(HERE, "liq_save.c")

    def __init__(self, work):
        self.path = os.path.join(work, "liq_save")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "imagequant"],
                               capture_output=True, text=True)
        if flags.returncode:
            self.path = None
        elif not fresh(self.path, self.SOURCE):
            subprocess.run(["cc", "-O2", "-o", self.path, self.SOURCE] + flags.stdout.split(),
                           check=True)

    def argv(self, painted, output, cores):
        """The save of the painted BMP with as many threads as gorvik's workers on `cores`."""
        return ["env", f"OMP_NUM_THREADS={min(8, cores)}", self.path, painted, output]


def usable_cores():
    return len(os.sched_getaffinity(0))


def fresh(path, *sources):
    return os.path.exists(path) and all(os.path.getmtime(path) >= os.path.getmtime(s)
                                        for s in sources)


def rgb(path):
    return np.asarray(Image.open(path).convert("RGB"))


def quantize(batch, liq, name, work):
    """Paints the skin, saves it every way; returns the file of each result (None: not run)."""
    skin = os.path.join(work, name + ".bmp")
    if not fresh(skin, painted_skins.__file__):
        painted_skins.make_skin(name, work)
    out = {q: os.path.join(work, f"{name}.{q}.{'png' if q == 'pngquant' else 'bmp'}")
           for q in QUANTIZERS}
    painted = os.path.join(work, name + ".painted.bmp")
    run(batch.argv(skin, work, painted, bits=24))
    run(batch.argv(skin, work, out["frequent"]))
    if batch.perceptual:
        run(batch.argv(skin, work, out["perceptual"], palette="perceptual"))
    else:
        out["perceptual"] = None
    png = os.path.join(work, name + ".painted.png")
    Image.open(painted).save(png, compress_level=1)
    run(["pngquant", "--nofs", "--force", "--output", out["pngquant"], "256", png])
    if liq.path:
        run(liq.argv(painted, out["libimagequant"], usable_cores()))
    else:
        out["libimagequant"] = None
    run(["/usr/bin/convert", painted, "+dither", "-colors", "256", "-compress", "none",
         "BMP3:" + out["imagemagick"]])
    Image.open(painted).quantize(256, Image.Quantize.MEDIANCUT,
                                 dither=Image.Dither.NONE).save(out["pillow"])
    return skin, painted, out


def packed(pixels):
    return ((pixels[..., 0].astype(np.uint64) << 16) | (pixels[..., 1].astype(np.uint64) << 8)
            | pixels[..., 2]).ravel()


def unpacked(keys):
    return np.stack([(keys >> 16) & 255, (keys >> 8) & 255, keys & 255], -1).astype(np.uint8)


def differences(painted, result):
    """Mean and 99th percentile of CIEDE2000 over the pixels, worked out once for each distinct
    pair of colours (the metric per pixel would take minutes and gigabytes on a 4096 skin)."""
    pairs, counts = np.unique(packed(painted) << 24 | packed(result), return_counts=True)
    lab = [rgb2lab(unpacked(keys)[None].astype(np.float64) / 255)[0]
           for keys in (pairs >> 24, pairs & 0xFFFFFF)]
    delta = deltaE_ciede2000(*lab)
    order = np.argsort(delta)
    rank = np.searchsorted(np.cumsum(counts[order]), np.ceil(0.99 * counts.sum()))
    return float(np.dot(delta, counts) / counts.sum()), float(delta[order][rank])


def measure(batch, liq, name, work):
    skin, painted_file, out = quantize(batch, liq, name, work)
    painted = rgb(painted_file)
    marks = np.any(rgb(skin) != painted, axis=-1)
    row = {"colours": len(np.unique(packed(painted))), "mark pixels": int(marks.sum())}
    for quantizer, path in out.items():
        if path is None:
            continue
        result = rgb(path)
        mean, p99 = differences(painted, result)
        kept = np.all(result[marks] == painted[marks], axis=-1).mean() if marks.any() else 1.0
        row[quantizer] = (mean, p99, 100 * kept)
    return row


# Reporting -----------------------------------------------------------------------------------

def cell(row, quantizer):
    if quantizer not in row:
        return NOT_AVAILABLE
    mean, p99, kept = row[quantizer]
    return f"{mean:.2f} / {p99:.2f} / {kept:.1f} %"


def ratio(row, quantizer, statistic):
    """The quantizer's figure over pngquant's (statistic 0: the mean, 1: the 99th percentile)."""
    ours, theirs = row[quantizer][statistic], row["pngquant"][statistic]
    return ours / theirs if theirs else (1.0 if ours == 0 else float("inf"))


RATIO_TARGETS = (  # figure, statistic, how the skins' ratios are combined, bound
    ("mean vs pngquant, averaged over the many-colour skins", 0, statistics.mean, 0.9),
    ("p99 vs pngquant, averaged over the many-colour skins", 1, statistics.mean, 0.8),
    ("highest single skin, mean vs pngquant", 0, max, 1.1),
    ("highest single skin, p99 vs pngquant (the strict reading)", 1, max, 1.1),
)


def targets(rows):
    """(figure, value or None when not measured, target, met) for each of the palette's targets."""
    many = [row for name, row in rows.items() if not painted_skins.SKINS[name].few]
    measured = many and all("perceptual" in row for row in many)
    result = []
    for figure_, statistic, combine, bound in RATIO_TARGETS:
        value = combine(ratio(row, "perceptual", statistic) for row in many) if measured else None
        result.append((figure_, None if value is None else f"{value:.2f} x", f"<= {bound} x",
                       value is not None and value <= bound))
    for quantizer in ("frequent", "perceptual"):
        kept = [row[quantizer][2] for row in rows.values() if quantizer in row]
        result.append((f"mark pixels exact, {quantizer}, lowest skin",
                       f"{min(kept):.1f} %" if kept else None, "100 %", kept and min(kept) == 100))
    for name, row in rows.items():
        if painted_skins.SKINS[name].few:
            p, f = row.get("perceptual"), row["frequent"]
            result.append((f"{name}: perceptual vs frequent, mean / p99",
                           p and f"{p[0]:.2f} / {p[1]:.2f} vs {f[0]:.2f} / {f[1]:.2f}",
                           "no worse", p and p[0] <= f[0] and p[1] <= f[1]))
    return result


def quality_lines(rows):
    lines = ["Each cell: mean / 99th percentile CIEDE2000 / mark pixels exact.", "",
             "| skin | colours | " + " | ".join(QUANTIZERS) + " |",
             "|---|---:|" + "---|" * len(QUANTIZERS)]
    for name, row in rows.items():
        few = " (few colours)" if painted_skins.SKINS[name].few else ""
        lines.append(f"| {name}{few} | {row['colours']} | "
                     + " | ".join(cell(row, q) for q in QUANTIZERS) + " |")
    lines += ["", "| skin | perceptual / pngquant, mean | p99 | frequent / pngquant, mean | p99 |",
              "|---|---:|---:|---:|---:|"]
    for name, row in rows.items():
        if not painted_skins.SKINS[name].few:
            lines.append(f"| {name} | " + " | ".join(
                f"{ratio(row, q, i):.2f}" if q in row else NOT_AVAILABLE
                for q in ("perceptual", "frequent") for i in (0, 1)) + " |")
    return lines + [""] + target_lines(targets(rows))


def target_lines(rows):
    lines = ["| figure | value | target | met |", "|---|---:|---|---|"]
    for figure_, value, target, met in rows:
        met_text = NOT_AVAILABLE if value is None else "met" if met else "not met"
        lines.append(f"| {figure_} | {value or NOT_AVAILABLE} | {target} | {met_text} |")
    return lines


def figure(seconds):
    return spread(seconds).strip()


# Pillow's fastest quantizer as a whole process: the painted BMP read, FASTOCTREE to 256 colours
# without dithering, written as an 8-bit BMP and synced.
OCTREE_SAVE = """import os, sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
with open(sys.argv[2], "wb") as out:
    image.quantize(256, Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE).save(out, "BMP")
    out.flush()
    os.fsync(out.fileno())
"""


def speed_lines(batch, liq, work, runs):
    skin = os.path.join(work, SPEED_SKIN + ".bmp")
    png = os.path.join(work, SPEED_SKIN + ".painted.png")
    saves = {"frequent": batch.argv(skin, work, os.path.join(work, "speed.frequent.bmp"))}
    if batch.perceptual:
        saves["perceptual"] = batch.argv(skin, work, os.path.join(work, "speed.perceptual.bmp"),
                                         palette="perceptual")
    pngquant = ["pngquant", "--nofs", "--force", "--output", os.path.join(work, "speed.png"),
                "256", png]
    lines = ["| pairing | gorvik ms (min-max) | other ms (min-max) | ratio | target | met |",
             "|---|---:|---:|---:|---|---|"]
    painted = os.path.join(work, SPEED_SKIN + ".painted.bmp")
    peers = {"pngquant": (lambda prefix, cores: prefix + pngquant, ">= 8 x", 8)}
    if liq.path:
        peers["libimagequant"] = (lambda prefix, cores: prefix + liq.argv(
            painted, os.path.join(work, "speed.liq.bmp"), cores), ">= 8 x", 8)
    octree = [sys.executable, "-c", OCTREE_SAVE, painted, os.path.join(work, "speed.octree.bmp")]
    ours = saves.get("perceptual")
    for prefix, cores, count in (([], "all cores", usable_cores()), (TWO_CORES, "2 cores", 2)):
        commands = {peer: argv(prefix, count) for peer, (argv, _, _) in peers.items()}
        if prefix:
            commands["Pillow FASTOCTREE"] = prefix + octree
        if ours:
            commands["perceptual"] = prefix + ours
        s = timed_rounds(commands, runs)
        targets = dict(peers)
        if prefix:
            targets["Pillow FASTOCTREE"] = (None, ">= 1 x (no slower)", 1)
        for peer, (_, target, bound) in targets.items():
            if ours:
                ratio = statistics.median(s[peer]) / statistics.median(s["perceptual"])
                lines.append(f"| perceptual save vs {peer}, {cores} | {figure(s['perceptual'])} | "
                             f"{figure(s[peer])} | {ratio:.1f} x faster | {target} | "
                             f"{'met' if ratio >= bound else 'not met'} |")
            else:
                lines.append(f"| perceptual save vs {peer}, {cores} | {NOT_AVAILABLE} | "
                             f"{figure(s[peer])} | | {target} | {NOT_AVAILABLE} |")
    s = timed_rounds(saves, runs)
    if ours:
        ratio = statistics.median(s["perceptual"]) / statistics.median(s["frequent"])
        lines.append(f"| perceptual vs frequency save, all cores | {figure(s['perceptual'])} | "
                     f"{figure(s['frequent'])} | {ratio:.2f} x the time | <= 2 x | "
                     f"{'met' if ratio <= 2 else 'not met'} |")
    else:
        lines.append(f"| perceptual vs frequency save, all cores | {NOT_AVAILABLE} | "
                     f"{figure(s['frequent'])} | | <= 2 x | {NOT_AVAILABLE} |")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--batch", default=os.path.join(ROOT, "build", "bin", "gorvik-batch"))
    parser.add_argument("--work")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--only", nargs="*", choices=list(painted_skins.SKINS))
    parser.add_argument("--runs", type=int)
    parser.add_argument("--no-speed", action="store_true")
    parser.add_argument("--notes", help="also write the tables to this markdown file")
    args = parser.parse_args()
    batch = Batch(args.batch)
    work = args.work or tempfile.mkdtemp(prefix="gorvik-palette-")
    os.makedirs(work, exist_ok=True)
    liq = Liq(work)
    for mark in painted_skins.MARKS:
        painted_skins.make_mark(mark, work)
    names = args.only or [n for n, s in painted_skins.SKINS.items()
                          if not args.quick or s.size == 1024]
    speed = not (args.no_speed or args.quick)
    if speed and SPEED_SKIN not in names:
        names.append(SPEED_SKIN)  # the speed pairings paint and save it too
    runs = args.runs or 5

    now = datetime.datetime.now(datetime.timezone.utc)
    header = [f"# The palettes against the common quantizers ({now:%Y-%m-%d %H:%M} UTC)", "",
              f"- gorvik-batch: {args.batch}, built from {batch.revision()}"
              + ("" if batch.perceptual else f"; it has no --palette, perceptual: "
                 f"{NOT_AVAILABLE}"),
              f"- libimagequant: "
              + (liq.path if liq.path else f"{NOT_AVAILABLE} (libimagequant-dev is not installed)"),
              f"- machine: {machine()}", f"- work folder: {work}", ""]
    print("\n".join(header), flush=True)
    rows = {}
    for name in names:
        print(f"measuring {name}", file=sys.stderr, flush=True)
        rows[name] = measure(batch, liq, name, work)
    report = header + ["## Quality", ""] + quality_lines(rows)
    if speed:
        print(f"timing {SPEED_SKIN}, {runs} alternating rounds", file=sys.stderr, flush=True)
        report += ["", f"## Speed: {SPEED_SKIN}, whole processes, {runs} alternating rounds, "
                   "medians (min-max)", ""] + speed_lines(batch, liq, work, runs)
    print("\n".join(report[len(header):]))
    if args.notes:
        with open(args.notes, "w") as notes:
            notes.write("\n".join(report) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
