#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""A squadron marked and saved at 8 bits by gorvik-batch and by ImageMagick, whole processes.

Two squadrons: 16 copies of a 1024 x 1024 skin of about 50,000 colours, and 4 copies of a
4096 x 4096 skin of about a million. Each pilot gets another count of marks in one selection.

  gorvik-batch    one process for the squadron, from a jobs file, with -j 1 and with the
                  default (every usable core), and one process for a single skin;
  ImageMagick 6   per skin, the marks composed at the positions this script works out from
                  the same row layout (aligned rows, left to right), then the top-256 palette
                  remap of the save pipeline (histogram, palette, +dither -remap, BMP3, read
                  back): the skins one after another, and as many at once as there are cores.

The commands alternate, run after run; medians and min-max are printed as a markdown table.
It needs /usr/bin/convert (Debian's imagemagick) and the skins that gen_skins.py makes
(s1024_c50k.bmp, s4096_c1m.bmp). Not part of the test suite.

usage: batch_squadron.py SKINS_DIR [--batch build/bin/gorvik-batch] [--runs 5] [--work DIR]
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"
MARK_W, MARK_H = 24, 16
KEY = (255, 0, 255)
SELECTION = ((100, 120), (700, 400))  # from, to: 25 marks a row


def write_mark(path):
    """A 24-bit mark, its top-left pixel of the key colour, a few key pixels inside."""
    row_bytes = (MARK_W * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(MARK_H)):  # bottom-up
        row = bytearray()
        for x in range(MARK_W):
            if (x, y) == (0, 0) or x + y == 30:
                r, g, b = KEY
            else:
                r, g, b = 10 * x, 255 - 12 * y, 40 + (x * y) % 150
            row += bytes((b, g, r))
        pixels += row + bytes(row_bytes - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, MARK_W, MARK_H, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def positions(count):
    """The top-left corners of the marks in aligned rows, as the painting run lays them out."""
    (x0, y0), (x1, _) = SELECTION
    per_row = (x1 - x0) // MARK_W
    return [(x0 + (k % per_row) * MARK_W, y0 + (k // per_row) * MARK_H) for k in range(count)]


def im_job(skin, count, out, tmp):
    """One skin through ImageMagick as a shell job: the marks composed, then the save pipeline
    as a user composes it: the histogram sorted by count, the top 256 as a palette,
    +dither -remap to an 8-bit BMP, and the file read back."""
    composed = os.path.join(tmp, "composed.bmp")
    palette = os.path.join(tmp, "palette.ppm")
    draws = " ".join(f"mpr:m -geometry +{x}+{y} -composite" for x, y in positions(count))
    return f"""set -e
{CONVERT} {skin} \\( {MARKFILE} -transparent '#ff00ff' -write mpr:m +delete \\) {draws} BMP3:{composed}
{CONVERT} {composed} -format %c histogram:info:- | sort -t: -k1,1nr | head -n 256 |
  sed -E 's/^ *[0-9]+: *\\( *([0-9]+), *([0-9]+), *([0-9]+).*/\\1 \\2 \\3/' |
  awk '{{ c[NR] = $0 }} END {{ print "P3"; print NR, 1; print 255;
         for (i = 1; i <= NR; i++) print c[i] }}' > {palette}
{CONVERT} {composed} +dither -remap {palette} BMP3:{out}
{CONVERT} {out} null:
"""


def squadron(work, name, skin, pilots):
    """Copies of the skin in a folder of its own, a jobs file and the ImageMagick script."""
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    lines = ["skin,count,output"]
    im_lines = []
    for p in range(1, pilots + 1):
        pilot = os.path.join(folder, f"pilot{p:02}.bmp")
        shutil.copyfile(skin, pilot)
        count = 3 + 2 * p
        lines.append(f"pilot{p:02}.bmp,{count},pilot{p:02}_gorvik.bmp")
        tmp = os.path.join(folder, f"im{p:02}")
        os.makedirs(tmp, exist_ok=True)
        im_lines.append(im_job(pilot, count, os.path.join(folder, f"pilot{p:02}_im.bmp"), tmp))
    with open(os.path.join(folder, "squadron.csv"), "w") as f:
        f.write("\n".join(lines) + "\n")
    scripts = []
    for i, line in enumerate(im_lines):
        script = os.path.join(folder, f"im{i + 1:02}.sh")
        with open(script, "w") as f:
            f.write(line + "\n")
        scripts.append(script)
    return folder, scripts


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}): {command}\n{done.stderr.decode()}")
    return elapsed


def main():
    global MARKFILE
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("skins")
    parser.add_argument("--batch", default=os.path.join(here, "..", "..", "build", "bin", "gorvik-batch"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work")
    parser.add_argument("--only", choices=["1024", "4096"])
    args = parser.parse_args()
    batch = os.path.abspath(args.batch)
    work = args.work or tempfile.mkdtemp(prefix="batch_squadron.")
    os.makedirs(work, exist_ok=True)
    MARKFILE = os.path.join(work, "mark.bmp")
    write_mark(MARKFILE)
    cores = len(os.sched_getaffinity(0))
    (fx, fy), (tx, ty) = SELECTION
    marks = f"--mark {MARKFILE} --from {fx},{fy} --to {tx},{ty}"

    sets = [("1024", "s1024_c50k.bmp", 16), ("4096", "s4096_c1m.bmp", 4)]
    print(f"cores usable: {cores}; runs: {args.runs}; work folder: {work}\n")
    print("| squadron | command | median s | min-max s |")
    print("| --- | --- | --- | --- |")
    for label, skin_name, pilots in sets:
        if args.only and args.only != label:
            continue
        folder, scripts = squadron(work, label, os.path.join(args.skins, skin_name), pilots)
        csv = os.path.join(folder, "squadron.csv")
        commands = {
            "gorvik-batch, one skin": f"{batch} {marks} --count 7 --overwrite --quiet "
                                      f"--output {folder}/single.bmp {folder}/pilot01.bmp",
            "gorvik-batch -j 1": f"{batch} {marks} --jobs {csv} --overwrite --quiet -j 1",
            f"gorvik-batch (default -j, {cores} cores)": f"{batch} {marks} --jobs {csv} --overwrite --quiet",
            "ImageMagick, one skin": f"sh {scripts[0]}",
            "ImageMagick, skins one after another": " && ".join(f"sh {s}" for s in scripts),
            f"ImageMagick, up to {cores} skins at once": f"printf '%s\\n' {' '.join(scripts)} | xargs -P {cores} -n 1 sh",
        }
        times = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                times[name].append(timed(command))
        name = f"{pilots} x {skin_name}"
        for command, runs in times.items():
            print(f"| {name} | {command} | {statistics.median(runs):.3f} | "
                  f"{min(runs):.3f}-{max(runs):.3f} |")
        single = statistics.median(times["gorvik-batch, one skin"])
        parallel = statistics.median(times[f"gorvik-batch (default -j, {cores} cores)"])
        one_by_one = statistics.median(times["gorvik-batch -j 1"])
        im_one_by_one = statistics.median(times["ImageMagick, skins one after another"])
        im_at_once = statistics.median(times[f"ImageMagick, up to {cores} skins at once"])
        # With every core busy the squadron cannot take less than its share of the cores
        # times one skin, nor less than one skin.
        ideal = max(pilots / cores, 1) * single
        print(f"| {name} | all cores / (max({pilots}/{cores}, 1) x one skin) | "
              f"{parallel / ideal:.2f} | |")
        print(f"| {name} | ImageMagick / gorvik-batch, one after another | "
              f"{im_one_by_one / one_by_one:.1f} | |")
        print(f"| {name} | ImageMagick / gorvik-batch, all cores | {im_at_once / parallel:.1f} | |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
