#!/usr/bin/env python3
"""zulcompose.exe --synthesize measured in the 32-bit program under Wine (not
a test: it asserts nothing, it prints figures): 24 views from a 2 x 6000 x
4000 pair (a 144 MB BMP of a noise-textured background slanting from 20 to
29 pixels of disparity and a box at 60 in front) into a 100-megapixel print
(12248 x 8165 TIFF), the pair's disparity found included, in the default
mode, the print mode and with --aa, on 8 and 15 threads: seconds as
zulcompose reports them and peak resident memory (/usr/bin/time -v).

Usage: views_wine.py BUILD_WIN_FOLDER WORK_FOLDER"""
import os
import sys

from winerun import WINE_RUN, numpy_and_pil, run_timed

np, Image = numpy_and_pil()
WIDTH, HEIGHT = 6000, 4000


def make_pair(path):
    """Left and right of the scene side by side; right pixel x shows left
    pixel x + d, with integer disparities, so that both are exact."""
    def noise(seed):
        r = np.random.default_rng(seed).integers(0, 256, (HEIGHT, WIDTH + 200, 3)).astype(np.float32)
        r = (r + np.roll(r, 1, 1) + np.roll(r, 1, 0) + np.roll(np.roll(r, 1, 0), 1, 1)) / 4
        return r.astype(np.uint8)
    background, box = noise(1), noise(2)
    ys, xs = np.mgrid[0:HEIGHT, 0:WIDTH]
    left = background[ys, xs + 100]
    inside = (xs >= 2000) & (xs < 4000) & (ys >= 1000) & (ys < 3000)
    left[inside] = box[ys, xs + 100][inside]
    right = background[ys, xs + 100 + 20 + (10 * (xs + 20)) // WIDTH]
    inside = (xs + 60 >= 2000) & (xs + 60 < 4000) & (ys >= 1000) & (ys < 3000)
    right[inside] = box[ys, xs + 160][inside]
    Image.fromarray(np.concatenate([left, right], 1)).save(path)


def main():
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    pair = os.path.join(work, "pair.bmp")
    if not os.path.exists(pair):
        make_pair(pair)
    exe = os.path.join(build, "zulcompose.exe")
    for threads in (8, 15):
        for mode in ([], ["--print"], ["--aa"]):
            run = run_timed([WINE_RUN, exe, "pair.bmp", "print.tif", "--synthesize", "24", "--width", "12248",
                             "--threads", str(threads)] + mode, work)
            print(f"{threads:2d} threads {' '.join(mode) or 'default':8s}: "
                  f"{run.own or '?'} s, peak {run.peak_kb // 1024 if run.peak_kb >= 0 else '?'} MB"
                  f"{'' if run.code == 0 else ' (exit %d)' % run.code}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
