#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""A squadron marked and saved at 8 bits by gorvik-batch and by ImageMagick, whole processes.

Two squadrons: 16 copies of a 1024 x 1024 skin of about 50,000 colours, and 4 copies of a
4096 x 4096 skin of about a million. Each pilot gets another count of marks in one selection.

  gorvik-batch    one process for the squadron, from a jobs file, with -j 1 and with the
                  default (every usable core), one process for a single skin, and one
                  process a skin, all started at once;
  ImageMagick 6   per skin, the marks composed at the positions this script works out from
                  the same row layout (aligned rows, left to right), then the top-256 palette
                  remap of the save pipeline (histogram, palette, +dither -remap, BMP3, read
                  back): the skins one after another, and as many at once as there are cores.

The commands alternate, run after run; medians and min-max are printed as a markdown table,
then each ratio beside its target, the peak memory of a squadron beside the jobs it runs at
once times one job's peak, and the load of the machine before and after. --im-runs sets how
often the ImageMagick commands run (they take far longer), 0 leaves them out.
It needs /usr/bin/convert (Debian's imagemagick) and the skins that bench/gen_skins.py makes
(s1024_c50k.bmp, s4096_c1m.bmp). Not part of the test suite.

usage: batch_squadron.py SKINS_DIR [--batch build/bin/gorvik-batch] [--runs 5] [--im-runs N]
                         [--work DIR] [--only 1024|4096]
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


def peak_mib(command):
    """The peak resident memory of a command run as one process, in MiB."""
    process = subprocess.Popen(command.split(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"failed ({status}): {command}\n{process.stderr.read().decode()}")
    return usage.ru_maxrss / 1024


def jobs_at_once(jobs, cores):
    """gorvik-batch's default -j without a memory bound: as few as end the jobs in as many
    rounds as one a core does."""
    count = min(jobs, cores)
    rounds = -(-jobs // count)
    return -(-jobs // rounds)


def target_line(name, what, ratio, target, below=True):
    met = ratio <= target if below else ratio >= target
    sign = "<=" if below else ">="
    print(f"| {name} | {what} | {ratio:.2f} | target {sign} {target}: {'met' if met else 'NOT met'} |")


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def main():
    global MARKFILE
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("skins")
    parser.add_argument("--batch", default=os.path.join(here, "..", "..", "build", "bin", "gorvik-batch"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work")
    parser.add_argument("--only", choices=["1024", "4096"])
    parser.add_argument("--im-runs", type=int, default=None)
    args = parser.parse_args()
    if args.im_runs is None:
        args.im_runs = args.runs
    batch = os.path.abspath(args.batch)
    work = args.work or tempfile.mkdtemp(prefix="batch_squadron.")
    os.makedirs(work, exist_ok=True)
    MARKFILE = os.path.join(work, "mark.bmp")
    write_mark(MARKFILE)
    cores = len(os.sched_getaffinity(0))
    (fx, fy), (tx, ty) = SELECTION
    marks = f"--mark {MARKFILE} --from {fx},{fy} --to {tx},{ty}"

    sets = [("1024", "s1024_c50k.bmp", 16), ("4096", "s4096_c1m.bmp", 4)]
    print(f"cores usable: {cores}; runs: {args.runs}; work folder: {work}; {load()}\n")
    print("| squadron | command | median s | min-max s |")
    print("| --- | --- | --- | --- |")
    for label, skin_name, pilots in sets:
        if args.only and args.only != label:
            continue
        folder, scripts = squadron(work, label, os.path.join(args.skins, skin_name), pilots)
        csv = os.path.join(folder, "squadron.csv")
        single = f"{batch} {marks} --count 7 --overwrite --quiet --output {folder}/single.bmp {folder}/pilot01.bmp"
        apart = " & ".join(
            f"{batch} {marks} --count {3 + 2 * p} --overwrite --quiet "
            f"--output {folder}/apart{p:02}.bmp {folder}/pilot{p:02}.bmp" for p in range(1, pilots + 1))
        ours = {
            "gorvik-batch, one skin": single,
            "gorvik-batch -j 1": f"{batch} {marks} --jobs {csv} --overwrite --quiet -j 1",
            f"gorvik-batch (default -j, {cores} cores)": f"{batch} {marks} --jobs {csv} --overwrite --quiet",
            f"gorvik-batch, {pilots} processes at once": f"{apart} & wait",
        }
        theirs = {
            "ImageMagick, one skin": f"sh {scripts[0]}",
            "ImageMagick, skins one after another": " && ".join(f"sh {s}" for s in scripts),
            f"ImageMagick, up to {cores} skins at once": f"printf '%s\\n' {' '.join(scripts)} | xargs -P {cores} -n 1 sh",
        }
        commands = dict(ours)
        if args.im_runs > 0:
            commands.update(theirs)
        times = {name: [] for name in commands}
        for run in range(max(args.runs, args.im_runs)):
            for name, command in commands.items():
                if name in theirs and run >= args.im_runs:
                    continue
                if name in ours and run >= args.runs:
                    continue
                times[name].append(timed(command))
        name = f"{pilots} x {skin_name}"
        for command, runs in times.items():
            print(f"| {name} | {command} | {statistics.median(runs):.3f} | "
                  f"{min(runs):.3f}-{max(runs):.3f} |")
        one = statistics.median(times["gorvik-batch, one skin"])
        parallel = statistics.median(times[f"gorvik-batch (default -j, {cores} cores)"])
        one_by_one = statistics.median(times["gorvik-batch -j 1"])
        separate = statistics.median(times[f"gorvik-batch, {pilots} processes at once"])
        # With every core busy the squadron cannot take less than its share of the cores
        # times one skin, nor less than one skin.
        ideal = max(pilots / cores, 1) * one
        if pilots > cores:
            target_line(name, f"all cores / (({pilots}/{cores}) x one skin)", parallel / ideal, 1.5)
        else:
            target_line(name, "all cores / one skin", parallel / one, 1.3)
            target_line(name, "-j 1 / one skin", one_by_one / one, 4.3)
        if pilots > cores:
            target_line(name, f"all cores / {pilots} processes at once", parallel / separate, 1.3)
        else:
            print(f"| {name} | all cores / {pilots} processes at once | {parallel / separate:.2f} | |")
        if args.im_runs > 0:
            im_one_by_one = statistics.median(times["ImageMagick, skins one after another"])
            im_at_once = statistics.median(times[f"ImageMagick, up to {cores} skins at once"])
            target_line(name, "ImageMagick / gorvik-batch, one after another",
                        im_one_by_one / one_by_one, 50, below=False)
            target_line(name, "ImageMagick / gorvik-batch, all cores", im_at_once / parallel, 50,
                        below=False)
        # Peak memory: each process once more, alone.
        peak_one = peak_mib(single)
        at_once = jobs_at_once(pilots, cores)
        for command, jobs in ((f"{batch} {marks} --jobs {csv} --overwrite --quiet", at_once),
                              (f"{batch} {marks} --jobs {csv} --overwrite --quiet -j 1", 1)):
            peak = peak_mib(command)
            print(f"| {name} | peak MiB, {jobs} jobs at once: {peak:.0f}; one skin's: {peak_one:.0f} | "
                  f"{peak / (jobs * peak_one):.2f} | target <= 1.10 x {jobs} x one skin's: "
                  f"{'met' if peak <= 1.1 * jobs * peak_one else 'NOT met'} |")
        sys.stdout.flush()
    print(f"\n{load()}")


if __name__ == "__main__":
    main()
