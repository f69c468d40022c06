#!/usr/bin/env python3
"""Reads back the files that the image-file GUI test saved, with a decoder
that is not the platform's codec (ImageMagick), and compares every pixel
with what the test expected.

The test writes FOLDER/manifest.txt, one line per saved file:
    <file> <width> <height> <tolerance> <expected raw RGB file>
Exits 0 when every file decodes to its expected pixels within the
tolerance (largest difference of one channel), 1 otherwise."""
import os
import subprocess
import sys


def decode(path):
    """(width, height, RGB bytes) of the first frame, or None."""
    try:
        size = subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"], capture_output=True, check=True,
                              text=True).stdout.split()
        rgb = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"  cannot decode {path}: {error}")
        return None
    return int(size[0]), int(size[1]), rgb


def check(folder, line):
    name, width, height, tolerance, expected_name = line.split()
    width, height, tolerance = int(width), int(height), int(tolerance)
    with open(os.path.join(folder, expected_name), "rb") as f:
        expected = f.read()
    decoded = decode(os.path.join(folder, name))
    if decoded is None:
        return False
    w, h, rgb = decoded
    if (w, h) != (width, height) or len(rgb) != len(expected):
        print(f"FAIL {name}: {w} x {h} ({len(rgb)} bytes), expected {width} x {height}")
        return False
    worst, where = 0, 0
    for i, (a, b) in enumerate(zip(rgb, expected)):
        if abs(a - b) > worst:
            worst, where = abs(a - b), i
    pixel = where // 3
    if worst > tolerance:
        print(f"FAIL {name}: pixel ({pixel % width}, {pixel // width}) channel {where % 3} is {rgb[where]}, "
              f"expected {expected[where]} (tolerance {tolerance})")
        return False
    print(f"ok   {name}: {width} x {height}, largest difference {worst} (tolerance {tolerance})")
    return True


def main():
    folder = sys.argv[1]
    manifest = os.path.join(folder, "manifest.txt")
    if not os.path.exists(manifest):
        print(f"no {manifest}: the saving test did not run")
        return 1
    with open(manifest) as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    results = [check(folder, line) for line in lines]
    passed = sum(results)
    print(f"{passed} files read back as expected, {len(results) - passed} not")
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
