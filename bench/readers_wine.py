#!/usr/bin/env python3
"""zulcompose.exe's streamed sources measured in the 32-bit program under
Wine (not a test: it asserts nothing, it prints figures):

  decoding   each reader beside the codec on the 2 x 4000 x 2778 pair as BMP,
             TIFF (uncompressed, LZW, deflated) and PNG, in milliseconds
             (gui_tests.exe --zul-child=reader_speed, best of three)
  print      the 100-megapixel print (12000 x 8334, print mode) from the
             uncompressed TIFF and BMP pair to TIFF and BMP: seconds of the
             whole process and those zulcompose reports (best of five runs),
             each into a new OUT as a copy makes a new file, and replacing
             the OUT of the run before (which then deletes the old file's
             286 MB); beside a copy of the output file and a copy made durable
             with fsync as zulcompose's save is (best of five each), and the start-up
             of the Wine process alone (zulcompose.exe --help); the Wine server
             is kept running meanwhile (wineserver -p), so that no run pays
             for starting it, and ended at the end (wineserver -k)
  peer       vips (Debian's libvips-tools, when installed) doing the like job
             on the same pair: a nearest-neighbour resize to the print size
             saved to the same format (a new file each run), its seconds and
             peak memory
  memory     peak resident memory of the run (/usr/bin/time -v) for prints of
             16 megapixels to 1 gigapixel from the TIFF pair, and of the 100 MP
             print from every source format

With --before EXE the print and memory figures are given for that build of
zulcompose.exe too (one that reads every source through the codec).

Usage: readers_wine.py BUILD_WIN_FOLDER WORK_FOLDER [--before EXE]"""
import os
import re
import shutil
import subprocess
import sys
import time

from winerun import WINE_RUN, best_of, keep_wine_server, numpy_and_pil, run_timed, stop_wine_server

np, Image = numpy_and_pil()
PRINTS = [(4900, 3266), (12000, 8334), (24000, 16667), (40000, 25000)]


def make_sources(work):
    w, h = 8000, 2778
    y, x = np.mgrid[0:h, 0:w]
    sub = x % (w // 2)
    rng = np.random.default_rng(1)
    noise = rng.integers(0, 8, size=(h, w))
    pixels = np.stack([(sub * 255 // (w // 2)) ^ noise, (y * 255 // h) ^ noise, ((sub + y) & 255) ^ noise], -1)
    im = Image.fromarray(pixels.astype(np.uint8))
    names = {"pair.bmp": {}, "pair.tif": {}, "pair_lzw.tif": {"compression": "tiff_lzw"},
             "pair_deflate.tif": {"compression": "tiff_adobe_deflate"}, "pair.png": {"compress_level": 6}}
    for name, options in names.items():
        im.save(os.path.join(work, name), **options)
    return list(names)


def copy_seconds(path, durable=False):
    """Best of five copies of path; durable ones end with an fsync of the
    copy, as zulcompose flushes the file it writes before renaming it."""
    best = 1e30
    for _ in range(5):
        start = time.perf_counter()
        shutil.copyfile(path, path + ".copy")
        if durable:
            with open(path + ".copy", "rb+") as copy:
                os.fsync(copy.fileno())
        best = min(best, time.perf_counter() - start)
        os.remove(path + ".copy")
    return best


def best_into(n, cmd, work, out, fresh):
    """cmd, which writes out in work, run n times as best_of does: each run
    into a new out (fresh) or over the out of the run before."""
    best, best_own, peak = 1e30, 1e30, 0
    path = os.path.join(work, out)
    for _ in range(n):
        if fresh and os.path.exists(path):
            os.remove(path)
        run = run_timed(cmd, work)
        if run.code == 0:
            best, peak = min(best, run.seconds), max(peak, run.peak_kb)
            best_own = min(best_own, float(run.own) if run.own else -1)
    return best, best_own, peak


def start_up_seconds(exe, work):
    """Best of five whole runs of the Wine process that do no work."""
    return best_of(5, [WINE_RUN, exe, "--help"], work).seconds


def vips_print(src, out, work):
    """Best of five vips runs of the like job: src resized to the print size
    (nearest neighbour) and saved as out; seconds and peak MiB."""
    seconds, _, peak = best_into(5, ["vips", "resize", src, out, "1.5", "--vscale", str(8334 / 2778), "--kernel",
                                     "nearest"], work, out, fresh=True)
    if os.path.exists(os.path.join(work, out)):
        os.remove(os.path.join(work, out))
    return seconds, peak / 1024


def main():
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    exes = {"streamed": os.path.join(build, "zulcompose.exe")}
    if "--before" in sys.argv:
        exes["codec (before)"] = os.path.abspath(sys.argv[sys.argv.index("--before") + 1])
    os.makedirs(work, exist_ok=True)
    sources = make_sources(work)
    keep_wine_server(30)
    try:
        measure(build, work, exes, sources)
    finally:
        stop_wine_server()
    shutil.rmtree(work, ignore_errors=True)


def measure(build, work, exes, sources):
    """Prints every figure: the decoding, the start-up, the prints beside the
    copies and the peer, and the peaks."""
    print("decoding the 2 x 4000 x 2778 pair (22 MP), ms, best of 3:")
    gui = os.path.join(build, "tests", "gui", "gui_tests.exe")
    for name in sources:
        env = dict(os.environ, ZUL_SPEED_FILE=name)
        out = subprocess.run([WINE_RUN, gui, "--zul-child=reader_speed"], cwd=work, env=env, capture_output=True,
                             text=True).stdout.strip()
        m = re.match(r"codec ([\d.]+) reader ([\d.]+)", out)
        if m:
            codec, reader = float(m.group(1)), float(m.group(2))
            print(f"  {name:18s} codec {codec:7.1f}  reader {reader:7.1f}  ({codec / reader:.1f} x faster, "
                  f"{22.2e3 / reader:.0f} MP/s)")
        else:
            print(f"  {name:18s} {out!r}")

    print("the 100 MP print (12000 x 8334, --print), s, best of 5 whole runs, beside a copy of the output:")
    print(f"  Wine start-up alone (zulcompose.exe --help): {start_up_seconds(exes['streamed'], work):5.2f} s")
    for label, exe in exes.items():
        for src in ["pair.tif", "pair.bmp"]:
            for out in ["print.tif", "print.bmp"]:
                cmd = [WINE_RUN, exe, src, out, "--width", "12000", "--height", "8334", "--print", "--pitch", "10"]
                best, best_own, _ = best_into(5, cmd, work, out, fresh=True)
                over, over_own, _ = best_into(5, cmd, work, out, fresh=False)
                copy = copy_seconds(os.path.join(work, out))
                durable = copy_seconds(os.path.join(work, out), durable=True)
                print(f"  {label:15s} {src:9s} -> {out:9s} new OUT: process {best:5.2f} s, its own {best_own:5.2f} s "
                      f"({best_own / copy:.1f} x the copy, {best_own / durable:.1f} x the copy + fsync); "
                      f"replacing OUT: process {over:5.2f} s, its own {over_own:5.2f} s; copy {copy:5.3f} s, "
                      f"copy + fsync {durable:5.3f} s")
                os.remove(os.path.join(work, out))
    if shutil.which("vips"):
        for src in ["pair.tif", "pair.bmp"]:
            for out in ["print.tif", "print.bmp"]:
                seconds, peak = vips_print(src, out, work)
                print(f"  {'vips (peer)':15s} {src:9s} -> {out:9s} " +
                      (f"process {seconds:5.2f} s, peak {peak:.0f} MiB" if seconds < 1e30 else "failed"))
    else:
        print("  vips not installed (apt-get install libvips-tools): the peer is skipped")

    print("peak memory, MiB (the whole 32-bit process under Wine):")
    for label, exe in exes.items():
        for w, h in PRINTS:
            run = run_timed([WINE_RUN, exe, "pair.tif", "print.tif", "--width", str(w), "--height", str(h), "--print",
                             "--pitch", "10", "--quiet"], work)
            print(f"  {label:15s} pair.tif -> {w} x {h} ({w * h / 1e6:.0f} MP): {run.peak_kb / 1024:.0f} MiB, "
                  f"{run.seconds:.1f} s" + ("" if run.code == 0 else f", exit {run.code}"))
            os.remove(os.path.join(work, "print.tif")) if os.path.exists(os.path.join(work, "print.tif")) else None
        for src in sources:
            run = run_timed([WINE_RUN, exe, src, "print.tif", "--width", "12000", "--height", "8334", "--print",
                             "--pitch", "10", "--quiet"], work)
            print(f"  {label:15s} {src:16s} -> 100 MP: {run.peak_kb / 1024:.0f} MiB, {run.seconds:.1f} s"
                  + ("" if run.code == 0 else f", exit {run.code}"))


if __name__ == "__main__":
    main()
