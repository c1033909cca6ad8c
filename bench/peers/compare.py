#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""Times gorvik's load, census and save against Pillow, numpy and cat doing the same jobs.

usage: bench/peers/compare.py [--build DIR] [--skins DIR] [--work DIR] [--runs N]
                              [--pairings NAME ...]

Both sides are whole processes, run alternately (the order turns round every round) after
one untimed run each, so that a machine busy with other work slows both alike; the figures
are the median and the min-max of --runs rounds (7 unless told). The gorvik side is
build/bin/gorvik_pipeline (bench/PipelineDriver.cpp), the peers are peer_jobs.py (Pillow and
numpy), cat and, when asked for, ImageMagick.

Every save pairing runs unmarked and with marks painted, as real jobs paint them (--markings,
all three unless told): "dot", one pixel of a colour the skin lacks; "badge x7", seven marks of
359 colours each. gorvik paints them itself (gorvik_pipeline and gorvik-batch take the mark);
the peers save the same painted skin, written at 24 bits by gorvik-batch beforehand. The
marked batch save is also timed against the unmarked one in the same rounds.

Skins: --skins DIR takes DIR/s4096_c1m.bmp (a 24-bit 4096 x 4096 skin of about 1.2 million
colours); without it the skin is generated into the work folder (gorvik_pipeline make-skin),
as is the skin holding all 2**24 colours (gorvik_peak write-all) for the all-colours pairing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PYTHON = "/usr/bin/python3"  # Debian's, with python3-numpy and python3-pil
TWO_CORES = ["taskset", "-c", "0,1"]


def timed_rounds(commands, runs):
    """Seconds of each run of each command (a dict label -> argv), alternating."""
    labels = list(commands)
    for label in labels:  # untimed: the page cache and the loader's caches warm up
        subprocess.run(commands[label], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    seconds = {label: [] for label in labels}
    for round_ in range(runs):
        turn = labels[round_ % len(labels):] + labels[:round_ % len(labels)]
        for label in turn:
            start = time.perf_counter()
            subprocess.run(commands[label], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            seconds[label].append(time.perf_counter() - start)
    return seconds


def figure(values):
    return f"{statistics.median(values) * 1000:8.1f} ({min(values) * 1000:.0f}-{max(values) * 1000:.0f})"


class Report:
    def __init__(self):
        self.rows = []

    def ratio(self, pairing, ours, theirs, value, target, met, note=""):
        self.rows.append((pairing, ours, theirs, value, target, met, note))

    def print(self):
        print(f"{'pairing':<48} {'ours ms (min-max)':>22} {'theirs ms (min-max)':>22} "
              f"{'ratio':>7}  {'target':<24} met")
        for pairing, ours, theirs, value, target, met, note in self.rows:
            print(f"{pairing:<48} {ours:>22} {theirs:>22} {value:7.2f}  {target:<24} "
                  f"{'yes' if met else 'NO'}{'  ' + note if note else ''}")


median = statistics.median


def load_pairing(report, tools, skin, runs):
    s = timed_rounds({
        "gorvik": [tools.pipeline, "load", skin],
        "gorvik start": [tools.pipeline, "start"],
        "pillow": [PYTHON, tools.jobs, "decode-pil", skin],
        "pillow start": [PYTHON, tools.jobs, "start-pil"],
        "cat": ["cat", skin],
    }, runs)
    ours = median(s["gorvik"]) - median(s["gorvik start"])
    theirs = median(s["pillow"]) - median(s["pillow start"])
    report.ratio("load, whole process, vs Pillow", figure(s["gorvik"]), figure(s["pillow"]),
                 median(s["pillow"]) / median(s["gorvik"]), "Pillow / ours > 1",
                 median(s["pillow"]) > median(s["gorvik"]))
    report.ratio("load, start-up taken off, vs Pillow", f"{ours * 1000:8.1f}",
                 f"{theirs * 1000:8.1f}", theirs / ours, "Pillow / ours > 1", theirs > ours,
                 f"start-up: ours {median(s['gorvik start']) * 1000:.1f} ms, "
                 f"Pillow's {median(s['pillow start']) * 1000:.1f} ms")
    report.ratio("load vs cat", figure(s["gorvik"]), figure(s["cat"]),
                 median(s["gorvik"]) / median(s["cat"]), "ours / cat <= 3",
                 median(s["gorvik"]) <= 3 * median(s["cat"]))


def census_pairing(report, tools, skin, runs, prefix, cores, target):
    s = timed_rounds({
        "gorvik": prefix + [tools.pipeline, "census", skin],
        "numpy": prefix + [PYTHON, tools.jobs, "census-numpy", skin],
    }, runs)
    value = median(s["numpy"]) / median(s["gorvik"])
    report.ratio(f"census + ranking, {cores}", figure(s["gorvik"]), figure(s["numpy"]), value,
                 f"numpy / ours >= {target}", value >= target)


class Marking:
    """Marks a save paints first: none, or `count` of the mark file in the selection from
    `start` to `end`."""

    def __init__(self, name, mark=None, start=None, end=None, count=0):
        self.name, self.mark, self.start, self.end, self.count = name, mark, start, end, count
        self.painted_skins = {}

    def label(self, pairing):
        return pairing if self.mark is None else f"{pairing}, {self.name}"

    def pipeline(self):
        """gorvik_pipeline save's arguments after IN and OUT."""
        if self.mark is None:
            return []
        return [self.mark, "%d,%d" % self.start, "%d,%d" % self.end, str(self.count)]

    def batch(self, tools):
        """gorvik-batch's marking options; unmarked, a mark left outside the skin."""
        if self.mark is None:
            return ["--mark", tools.mark, "--from", "-20,-20", "--to", "-10,-10", "--count", "1"]
        return ["--mark", self.mark, "--from", "%d,%d" % self.start, "--to", "%d,%d" % self.end,
                "--count", str(self.count)]

    def painted(self, tools, skin, work):
        """The skin as the peers get it: painted at 24 bits by gorvik-batch, made once."""
        if self.mark is None:
            return skin
        if skin not in self.painted_skins:
            tools.need_batch(work)
            base = os.path.splitext(os.path.basename(skin))[0]
            out = os.path.join(work, f"{base}.{self.name.replace(' ', '_')}.bmp")
            subprocess.run([tools.batch] + self.batch(tools) + [
                "--bits", "24", "--quiet", "--overwrite", "--output", out, skin], check=True)
            self.painted_skins[skin] = out
        return self.painted_skins[skin]


def make_markings(tools, skin, work, names):
    """The markings asked for, their marks written into the work folder."""
    markings = []
    if "none" in names:
        markings.append(Marking("none"))
    if "dot" in names:
        dot = os.path.join(work, "mark_dot.bmp")
        subprocess.run([PYTHON, tools.jobs, "write-dot-mark", skin, dot], check=True)
        markings.append(Marking("dot", dot, (2040, 2040), (2050, 2050), 1))
    if "badge" in names:
        badge = os.path.join(work, "mark_badge.bmp")
        subprocess.run([PYTHON, tools.jobs, "write-badge-mark", badge], check=True)
        markings.append(Marking("badge x7", badge, (1000, 2300), (1300, 2330), 7))
    return markings


def save_pairing(report, tools, skin, runs, work, prefix, cores, target, with_floor,
                 marking):
    ours_out = os.path.join(work, "saved_gorvik.bmp")
    theirs_out = os.path.join(work, "saved_pillow.bmp")
    commands = {
        "gorvik": prefix + [tools.pipeline, "save", skin, ours_out] + marking.pipeline(),
        "pillow": prefix + [PYTHON, tools.jobs, "save-pil", marking.painted(tools, skin, work),
                            theirs_out],
    }
    with_floor = with_floor and marking.mark is None
    if with_floor:
        # Reading the input, writing the 8-bit file and reading it back, with cat; the 8-bit
        # file is one gorvik saved.
        subprocess.run([tools.pipeline, "save", skin, ours_out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        eight_bit = os.path.join(work, "eight_bit.bmp")
        shutil.copyfile(ours_out, eight_bit)
        copy = os.path.join(work, "floor.bmp")
        commands["floor"] = ["sh", "-c", f'cat "{skin}" > /dev/null; cat "{eight_bit}" > "{copy}";'
                             f' cat "{copy}" > /dev/null']
    s = timed_rounds(commands, runs)
    value = median(s["pillow"]) / median(s["gorvik"])
    report.ratio(marking.label(f"whole save, {cores}"), figure(s["gorvik"]),
                 figure(s["pillow"]), value, f"Pillow / ours >= {target}", value >= target)
    if with_floor:
        floor = median(s["gorvik"]) / median(s["floor"])
        report.ratio("whole save vs the cat floor", figure(s["gorvik"]), figure(s["floor"]),
                     floor, "ours / floor <= 5", floor <= 5)
    return s["gorvik"]


# The save composed from ImageMagick 6 and text tools: the histogram sorted by count, the 256
# most frequent as a palette image, the remap without dithering to an 8-bit BMP, the read back.
IMAGEMAGICK_SAVE = r"""set -e
/usr/bin/convert "$1" -format %c histogram:info:- | sort -t: -k1,1nr | head -n 256 |
  sed -E 's/^ *[0-9]+: *\( *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2 \3/' |
  awk '{ c[NR] = $0 } END { print "P3"; print NR, 1; print 255; for (i = 1; i <= NR; i++) print c[i] }' > "$3"
/usr/bin/convert "$1" +dither -remap "$3" -compress none BMP3:"$2"
/usr/bin/convert "$2" null:
"""


def imagemagick_pairing(report, tools, skin, runs, work, marking):
    out = os.path.join(work, "saved_im.bmp")
    s = timed_rounds({
        "gorvik": [tools.pipeline, "save", skin, os.path.join(work, "saved_gorvik.bmp")]
        + marking.pipeline(),
        "imagemagick": ["sh", "-c", IMAGEMAGICK_SAVE, "sh", marking.painted(tools, skin, work),
                        out, os.path.join(work, "im_palette.ppm")],
    }, runs)
    value = median(s["imagemagick"]) / median(s["gorvik"])
    report.ratio(marking.label("whole save vs ImageMagick"), figure(s["gorvik"]),
                 figure(s["imagemagick"]), value, "(no target)", True)


def all_colours_pairing(report, tools, skin, all_colours, runs, work, marking):
    out = os.path.join(work, "saved_all.bmp")
    s = timed_rounds({
        "all": [tools.pipeline, "save", all_colours, out] + marking.pipeline(),
        "1.2M": [tools.pipeline, "save", skin, out] + marking.pipeline(),
    }, runs)
    value = median(s["all"]) / median(s["1.2M"])
    report.ratio(marking.label("save of all 2^24 colours vs 1.2M"), figure(s["all"]),
                 figure(s["1.2M"]), value, "all / 1.2M < 3", value < 3)


def batch_save(tools, skin, out, marking):
    """The release gorvik-batch painting the marking and saving the skin at 8 bits."""
    return [tools.batch] + marking.batch(tools) + ["--quiet", "--overwrite", "--output", out,
                                                   skin]


def numpy_save_pairing(report, tools, skin, runs, work, prefix, cores, target, with_floors,
                       marking):
    """The release gorvik-batch against the exact numpy save, and against the machine's floors:
    the I/O floor syncs the written file as gorvik does; the memory floor is bench/MemoryFloor.c.
    A marked save is also timed against the unmarked one."""
    ours_out = os.path.join(work, "saved_batch.bmp")
    commands = {
        "gorvik": prefix + batch_save(tools, skin, ours_out, marking),
        "numpy": prefix + [PYTHON, tools.jobs, "save-numpy", marking.painted(tools, skin, work),
                           os.path.join(work, "saved_numpy.bmp")],
    }
    with_floors = with_floors and marking.mark is None
    if marking.mark is not None:
        commands["gorvik unmarked"] = prefix + batch_save(
            tools, skin, os.path.join(work, "saved_batch_unmarked.bmp"), Marking("none"))
    if with_floors:
        subprocess.run(commands["gorvik"], check=True, stdout=subprocess.DEVNULL)
        eight_bit = os.path.join(work, "eight_bit_batch.bmp")
        shutil.copyfile(ours_out, eight_bit)
        copy = os.path.join(work, "floor_synced.bmp")
        commands["io floor"] = [
            "sh", "-c", f'cat "{skin}" > /dev/null; dd if="{eight_bit}" of="{copy}" bs=16M '
            f'conv=fdatasync status=none; cat "{copy}" > /dev/null']
        commands["memory floor"] = [tools.memory_floor(work), skin,
                                    os.path.join(work, "floor_memory.bmp")]
    s = timed_rounds(commands, runs)
    value = median(s["numpy"]) / median(s["gorvik"])
    report.ratio(marking.label(f"batch save vs exact numpy, {cores}"), figure(s["gorvik"]),
                 figure(s["numpy"]), value, f"numpy / ours >= {target}", value >= target)
    if marking.mark is not None:
        marked = median(s["gorvik"]) / median(s["gorvik unmarked"])
        report.ratio(f"batch save, {marking.name} vs unmarked, {cores}", figure(s["gorvik"]),
                     figure(s["gorvik unmarked"]), marked, "marked / unmarked <= 1.1",
                     marked <= 1.1)
    if with_floors:
        io = median(s["gorvik"]) / median(s["io floor"])
        report.ratio("batch save vs the synced I/O floor", figure(s["gorvik"]),
                     figure(s["io floor"]), io, "ours / floor <= 2.5", io <= 2.5)
        memory = median(s["gorvik"]) / median(s["memory floor"])
        report.ratio("batch save vs the memory floor", figure(s["gorvik"]),
                     figure(s["memory floor"]), memory, "ours / floor <= 5", memory <= 5)


def shuffled_colours_pairing(report, tools, skin, shuffled, runs, work, marking):
    out = os.path.join(work, "saved_shuffled.bmp")
    s = timed_rounds({
        "all": batch_save(tools, shuffled, out, marking),
        "1.2M": batch_save(tools, skin, out, marking),
    }, runs)
    value = median(s["all"]) / median(s["1.2M"])
    report.ratio(marking.label("batch save, 2^24 shuffled vs 1.2M"), figure(s["all"]),
                 figure(s["1.2M"]), value, "all / 1.2M <= 3", value <= 3)


class Tools:
    def __init__(self, build):
        self.pipeline = os.path.join(build, "bin", "gorvik_pipeline")
        self.peak = os.path.join(build, "bin", "gorvik_peak")
        self.jobs = os.path.join(HERE, "peer_jobs.py")
        for tool in (self.pipeline, self.peak):
            if not os.access(tool, os.X_OK):
                sys.exit(f"{tool} is missing: build with the dev preset (GORVIK_BENCH=ON)")
        self.release = os.path.join(ROOT, "build-release")
        self.batch = os.path.join(self.release, "bin", "gorvik-batch")
        self.mark = None

    def need_batch(self, work):
        """The release gorvik-batch, built when missing, and a mark for it."""
        if not os.access(self.batch, os.X_OK):
            subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                           stdout=subprocess.DEVNULL)
            subprocess.run(["cmake", "--build", "--preset", "release", "--target",
                            "gorvik-batch"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        self.mark = os.path.join(work, "mark.bmp")
        subprocess.run([PYTHON, "-c", "import sys; from PIL import Image; "
                        "Image.new('RGB', (2, 2), (255, 0, 255)).save(sys.argv[1])", self.mark],
                       check=True)

    def memory_floor(self, work):
        program = os.path.join(work, "memory_floor")
        if not os.access(program, os.X_OK):
            subprocess.run(["cc", "-O2", "-o", program,
                            os.path.join(ROOT, "bench", "MemoryFloor.c")], check=True)
        return program


def machine():
    with open("/proc/cpuinfo") as info:
        model = next((line.split(":", 1)[1].strip() for line in info
                      if line.startswith("model name")), "unknown CPU")
    with open("/proc/loadavg") as load:
        average = " ".join(load.read().split()[:3])
    return f"{model}, {os.cpu_count()} CPUs, {len(os.sched_getaffinity(0))} usable, load {average}"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--skins")
    parser.add_argument("--work")
    parser.add_argument("--runs", type=int, default=7)
    pairings = ["load", "census", "save", "two-cores", "all-colours", "numpy-save",
                "shuffled"]
    parser.add_argument("--pairings", nargs="*", choices=pairings + ["imagemagick"],
                        default=pairings, help="imagemagick: the save against ImageMagick's, "
                        "which takes seconds a run, only when asked for")
    parser.add_argument("--markings", nargs="*", choices=["none", "dot", "badge"],
                        default=["none", "dot", "badge"],
                        help="the marks each save pairing paints: none, a dot of a colour the "
                        "skin lacks, seven badges of 359 colours")
    args = parser.parse_args()
    for tool in ("taskset", "cat", PYTHON):
        if not shutil.which(tool):
            sys.exit(f"missing {tool}")
    tools = Tools(args.build)
    work = args.work or tempfile.mkdtemp(prefix="gorvik-peers-")
    os.makedirs(work, exist_ok=True)

    if args.skins:
        skin = os.path.join(args.skins, "s4096_c1m.bmp")
    else:
        skin = os.path.join(work, "s4096_c1m.bmp")
        if not os.path.exists(skin):
            print(f"making {skin}", file=sys.stderr)
            subprocess.run([tools.pipeline, "make-skin", skin], check=True)
    all_colours = os.path.join(work, "all_colours.bmp")
    if "all-colours" in args.pairings and not os.path.exists(all_colours):
        print(f"making {all_colours}", file=sys.stderr)
        subprocess.run([tools.peak, "write-all", all_colours], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    print(f"machine: {machine()}")
    print(f"skin: {skin}, {args.runs} alternating rounds, work folder {work}\n")
    markings = make_markings(tools, skin, work, args.markings)
    report = Report()
    if "load" in args.pairings:
        load_pairing(report, tools, skin, args.runs)
    if "census" in args.pairings:
        census_pairing(report, tools, skin, args.runs, [], "all cores", 5)
    if "two-cores" in args.pairings:
        census_pairing(report, tools, skin, args.runs, TWO_CORES, "2 cores", 3)
    for marking in markings:
        if "save" in args.pairings:
            save_pairing(report, tools, skin, args.runs, work, [], "all cores", 8, True, marking)
        if "two-cores" in args.pairings:
            save_pairing(report, tools, skin, args.runs, work, TWO_CORES, "2 cores", 5, False,
                         marking)
        if "all-colours" in args.pairings:
            all_colours_pairing(report, tools, skin, all_colours, args.runs, work, marking)
        if "imagemagick" in args.pairings:
            imagemagick_pairing(report, tools, skin, args.runs, work, marking)
    if "numpy-save" in args.pairings or "shuffled" in args.pairings:
        tools.need_batch(work)
    for marking in markings:
        if "numpy-save" in args.pairings:
            numpy_save_pairing(report, tools, skin, args.runs, work, [], "all cores", 8, True,
                               marking)
            numpy_save_pairing(report, tools, skin, args.runs, work, TWO_CORES, "2 cores", 5,
                               False, marking)
        if "shuffled" in args.pairings:
            shuffled = os.path.join(work, "all_colours_shuffled.bmp")
            if not os.path.exists(shuffled):
                print(f"making {shuffled}", file=sys.stderr)
                subprocess.run([PYTHON, tools.jobs, "write-all-shuffled", shuffled], check=True)
            shuffled_colours_pairing(report, tools, skin, shuffled, args.runs, work, marking)
    report.print()
    print(f"\nmachine after: {machine()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
