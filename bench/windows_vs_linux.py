#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The gorvik developers
"""The Windows gorvik-batch.exe under wine against the Linux gorvik-batch, whole processes.

Each run times, one after another: an empty wine start (gorvik-batch.exe --version), then for
each palette the same job by the Windows program under wine and by the Linux one: a mark
painted on the skin and the 8-bit file saved. The Windows figure less the empty wine start of
the same run is set against the Linux figure; medians and min-max over the runs, as a markdown
table. With --squadron the job is a squadron (every skin given, -j as --jobs says, "" for the
default) rather than one skin. The files of both programs are compared byte for byte.

The skins come from bench/gen_skins.py (s4096_c1m.bmp: 4096 x 4096, 1.2 M colours). The
Windows program is run as `wine EXE`, with WINEPREFIX (and WINEPATH for a build folder's
program) as the caller sets them; the zip's gorvik-batch.exe needs no WINEPATH. Not part of
the test suite.

usage: windows_vs_linux.py --linux build/bin/gorvik-batch --windows DIR/gorvik-batch.exe
                           SKIN.bmp ... [--runs 7] [--squadron] [--jobs N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers"))
from batch_squadron import write_mark  # noqa: E402  the same 24-bit mark


def windows_name(path):
    """Wine shows the machine's root as drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def timed(command):
    # Standard error goes to a file: wine's own processes, which outlive the program, would
    # hold a pipe open.
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=errors)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            errors.seek(0)
            sys.exit(f"{' '.join(command)}: status {done.returncode}\n"
                     f"{errors.read().decode(errors='replace')}")
    return seconds


def job(program_name, mark, skins, out, palette, parallel):
    command = ["--quiet", "--overwrite", "--mark", program_name(mark), "--from", "100,120",
               "--to", "700,400", "--count", "40", "--palette", palette,
               "--out-dir", program_name(out)]
    if parallel is not None:
        command += ["-j", parallel]
    return command + [program_name(skin) for skin in skins]


def summary(values):
    return (f"{statistics.median(values) * 1000:.0f} ms "
            f"({min(values) * 1000:.0f}-{max(values) * 1000:.0f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("skins", nargs="+")
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--squadron", action="store_true",
                        help="all skins as one squadron, not each skin alone")
    parser.add_argument("--jobs", default=None, help="-j for a squadron; the default unless set")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="windows_vs_linux.")
    try:
        mark = os.path.join(work, "mark.bmp")
        write_mark(mark)
        groups = [args.skins] if args.squadron else [[skin] for skin in args.skins]
        palettes = ("frequent", "perceptual")
        wine_start = []
        times = {}  # (group, palette, side) -> seconds of each run
        for _ in range(args.runs):
            wine_start.append(timed(["wine", args.windows, "--version"]))
            for group in groups:
                name = "squadron" if args.squadron else os.path.basename(group[0])
                for palette in palettes:
                    outs = {side: os.path.join(work, side) for side in ("linux", "windows")}
                    for out in outs.values():
                        os.makedirs(out, exist_ok=True)
                    parallel = args.jobs if args.squadron else None
                    windows = timed(["wine", args.windows] +
                                    job(windows_name, mark, group, outs["windows"], palette,
                                        parallel))
                    linux = timed([args.linux] +
                                  job(str, mark, group, outs["linux"], palette, parallel))
                    times.setdefault((name, palette, "windows"), []).append(windows)
                    times.setdefault((name, palette, "linux"), []).append(linux)
                    for file in os.listdir(outs["linux"]):
                        with open(os.path.join(outs["linux"], file), "rb") as a, \
                                open(os.path.join(outs["windows"], file), "rb") as b:
                            if a.read() != b.read():
                                sys.exit(f"{file}: the Windows file differs from the Linux one")
        start = statistics.median(wine_start)
        print(f"empty wine start: {summary(wine_start)}\n")
        print("| job | palette | Linux | Windows under wine | Windows less the start | ratio |")
        print("|-----|---------|-------|--------------------|------------------------|-------|")
        for (name, palette, side), values in times.items():
            if side != "linux":
                continue
            windows = times[(name, palette, "windows")]
            less = [w - s for w, s in zip(windows, wine_start)]
            ratio = statistics.median(less) / statistics.median(values)
            print(f"| {name} | {palette} | {summary(values)} | {summary(windows)} | "
                  f"{summary(less)} | {ratio:.2f} |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
