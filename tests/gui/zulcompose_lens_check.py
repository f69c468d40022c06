#!/usr/bin/env python3
"""Runs zulcompose.exe through the emulator for the options that fit it to a
lens sheet and a panel: slanted lenses and the sub-pixel order against a
model written here from their meaning, read back by an independent decoder
(ImageMagick); their help and their bad values.

Usage: zulcompose_lens_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise."""
import math
import os
import shutil
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zulcompose_check import FAILURES, decode, fail, pair_color, run, view_table, write_bmp  # noqa: E402


def moved(slant, rows, r):
    """Whole columns the lens moved left at row r, counted from the row below
    the last (a lean to the right) or above the first (to the left)."""
    if slant == 0:
        return 0
    anchor = rows if slant > 0 else -1
    return math.floor(slant * (anchor - r))


def slanted_model(src, sw, sh, width, height, pitch, slant, bgr=0, pictures=2, views=2, reverse=0, gap=0, pos=0):
    """Sub-pixel 3x + k of row r shows the view of lens position 3x + k - S r;
    the group's rows sample its first work row, carried along with the lens;
    with bgr the left sub-pixel is blue.  slant is a Fraction."""
    groups = height // 3
    rows = 3 * groups
    e = pos % max(1, math.trunc(pitch))
    reach = max(moved(slant, rows, 0), moved(slant, rows, rows - 1))
    n = 3 * width + reach + e + 400
    table = view_table(n, pitch, views)
    sub = sw // pictures
    hr, vr = sub / (3.0 * width), sh / height
    out = [(0, 0, 0)] * (width * height)
    for r in range(rows):
        first = 3 * (r // 3)
        sy = math.trunc(first * vr)
        for x in range(width):
            pixel = [0, 0, 0]
            for k in range(3):
                m = 3 * x + k + e + moved(slant, rows, r)
                start, end = m, m
                while start > 0 and table[start - 1] == table[m]:
                    start -= 1
                while end + 1 < n and table[end + 1] == table[m]:
                    end += 1
                if m - start < min(gap, end - start):
                    continue
                view = views - 1 - table[m] if reverse else table[m]
                l = 3 * x + k - (moved(slant, rows, first) - moved(slant, rows, r))
                if view >= pictures or l < 0 or l >= 3 * width:
                    continue
                sx = math.trunc((l + 3 * width * view) * hr)
                channel = 2 - k if bgr else k
                if 0 <= sx < sw and 0 <= sy < sh:
                    pixel[channel] = src[sy * sw + sx][channel]
            out[r * width + x] = tuple(pixel)
    return out


def check_slants(emulator, exe, work, src, sw, sh):
    code, err, out = run(emulator, exe, ["--help"], work)
    for word in ["--slant", "--subpixels", "rgb|bgr", "1/3"]:
        if word not in out:
            fail(f"--help does not name {word}")
    width, height, pitch = 61, 23, 7.3
    for text, slant, bgr, extra, params in [
        ("1", Fraction(1), 0, [], {}),
        ("1", Fraction(1), 1, [], {}),
        ("0", Fraction(0), 0, ["--reverse"], dict(reverse=1)),
        ("-1", Fraction(-1), 1, ["--pos", "3"], dict(pos=3)),
        ("1/3", Fraction(1, 3), 0, ["--gap", "1"], dict(gap=1)),
        ("-0.25", Fraction(-1, 4), 1, ["--views", "3"], dict(views=3)),
        ("0.183", Fraction(183, 1000), 0, [], {}),
        ("2.5", Fraction(5, 2), 1, ["--pos", "-2", "--reverse"], dict(pos=-2, reverse=1)),
    ]:
        name = f"slant_{len(os.listdir(work))}.png"
        args = ["pair.bmp", name, "--width", str(width), "--height", str(height), "--pitch", str(pitch), "--slant",
                text, "--subpixels", "bgr" if bgr else "rgb", "--quiet"] + extra
        code, err, _ = run(emulator, exe, args, work)
        got = decode(os.path.join(work, name)) if code == 0 else None
        want = slanted_model(src, sw, sh, width, height, pitch, slant, bgr, **params)
        if code != 0 or [line for line in err if ": warning: " not in line] or not got or got[:2] != (width, height):
            fail(f"slant {text} bgr {bgr}: exit {code}, stderr {err}")
            continue
        wrong = sum(1 for a, b in zip(got[2], want) if a != b)
        if wrong:
            fail(f"slant {text} bgr {bgr} {extra}: {wrong} pixels differ from the model")
    # The default slant is the composer's: --slant 1 --subpixels rgb is the
    # file written without them, byte for byte.
    run(emulator, exe, ["pair.bmp", "plain.bmp", "--quiet"], work)
    run(emulator, exe, ["pair.bmp", "one.bmp", "--slant=1", "--subpixels=rgb", "--quiet"], work)
    with open(os.path.join(work, "plain.bmp"), "rb") as a, open(os.path.join(work, "one.bmp"), "rb") as b:
        if a.read() != b.read():
            fail("--slant 1 --subpixels rgb differs from the default")
    for args, message in [
        (["--slant", "x"], "zulcompose: --slant: x is not a number or a fraction"),
        (["--slant", "101"], "zulcompose: --slant: 101 is out of range (-100 to 100)"),
        (["--subpixels", "rbg"], "zulcompose: --subpixels: rbg is not rgb or bgr"),
    ]:
        code, err, _ = run(emulator, exe, ["pair.bmp", "bad.png"] + args, work)
        if code != 1 or err != [message] or os.path.exists(os.path.join(work, "bad.png")):
            fail(f"{args}: exit {code}, stderr {err}")


def main():
    emulator, exe, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sw, sh = 121, 30
    write_bmp(os.path.join(work, "pair.bmp"), sw, sh, lambda x, y: pair_color(x, y, sw))
    src = [pair_color(x, y, sw) for y in range(sh) for x in range(sw)]
    check_slants(emulator, exe, work, src, sw, sh)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
