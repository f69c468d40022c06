#!/usr/bin/python3
"""The error an independent JPEG encoder (PIL's) makes on a picture at a
quality: encodes it, decodes it and prints the PSNR in dB.

Usage: jpeg_reference.py RAW_RGB WIDTH HEIGHT QUALITY SUBSAMPLE(0 4:4:4, 1 4:2:0)"""
import io
import math
import sys

from PIL import Image


def main():
    path, width, height, quality, subsample = sys.argv[1], *map(int, sys.argv[2:6])
    with open(path, "rb") as f:
        raw = f.read()
    image = Image.frombytes("RGB", (width, height), raw)
    encoded = io.BytesIO()
    image.save(encoded, "JPEG", quality=quality, subsampling=2 if subsample else 0)
    encoded.seek(0)
    decoded = Image.open(encoded).convert("RGB").tobytes()
    squares = sum((a - b) ** 2 for a, b in zip(raw, decoded)) / len(raw)
    print(f"{99.0 if squares == 0 else 10 * math.log10(255 * 255 / squares):.4f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
