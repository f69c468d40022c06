#!/usr/bin/python3
"""Writes scikit-image's stereo pair with its ground truth for the depth tests.

Usage: stereo_truth.py RESULT
RESULT gets one line "width height", then the left and the right picture as
R, G, B bytes, top row first, then the left picture's disparity as 32-bit
little-endian floats (inf where it is unknown).  Exits 3 with a message when
scikit-image is not installed."""
import sys


def main():
    try:
        import numpy
        from skimage import data
    except ImportError as e:
        print(f"scikit-image is not installed ({e})", file=sys.stderr)
        return 3
    left, right, disparity = data.stereo_motorcycle()
    height, width = disparity.shape
    with open(sys.argv[1], "wb") as f:
        f.write(f"{width} {height}\n".encode())
        f.write(numpy.ascontiguousarray(left[:, :, :3], dtype=numpy.uint8).tobytes())
        f.write(numpy.ascontiguousarray(right[:, :, :3], dtype=numpy.uint8).tobytes())
        f.write(numpy.ascontiguousarray(disparity, dtype="<f4").tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
