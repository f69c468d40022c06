#!/usr/bin/python3
"""Reads a picture file with independent decoders and writes what they saw.

Usage: writers_decode.py PICTURE RESULT
PIL decodes the pixels; pngcheck (PNG) and tiffinfo (TIFF) must accept the
file too.  RESULT gets one line "width height xdpi ydpi format" (dpi 0 when
none is recorded) and then the pixels as R, G, B bytes, top row first.
Exits 1 with a message when a decoder refuses the file."""
import subprocess
import sys

from PIL import Image


def main():
    path, result = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        magic = f.read(8)
    checker = None
    if magic.startswith(b"\x89PNG"):
        checker = ["pngcheck", "-q", path]
    elif magic[:2] in (b"II", b"MM"):
        checker = ["tiffinfo", "-D", path]
    if checker:
        run = subprocess.run(checker, capture_output=True, text=True)
        if run.returncode != 0 or "rror" in run.stderr:
            print(f"{checker[0]} refuses {path}: {run.stdout}{run.stderr}", file=sys.stderr)
            return 1
    image = Image.open(path)
    kind = image.format
    dpi = image.info.get("dpi", (0, 0))
    pixels = image.convert("RGB").tobytes()
    with open(result, "wb") as f:
        f.write(f"{image.width} {image.height} {float(dpi[0]):.3f} {float(dpi[1]):.3f} {kind}\n".encode())
        f.write(pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
