#!/usr/bin/env python3
"""Writes the small test images of tests/data (run once; the results are
committed).  PNG and BMP files are written here byte by byte so that their
layout is known exactly; TIFF, GIF and JPEG are converted from them with
ImageMagick.  The bad files are cut or forged on purpose."""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 7, 5   # odd width: BMP rows of 21 bytes padded to 24


def pattern(x, y):
    """0xRRGGBB of the asymmetric 7 x 5 pattern: every pixel differs, the
    corners are pure red, blue, green and white, so swaps of red and blue,
    flips and row shear all show."""
    corners = {(0, 0): 0xFF0000, (W - 1, 0): 0x0000FF, (0, H - 1): 0x00FF00, (W - 1, H - 1): 0xFFFFFF}
    if (x, y) in corners:
        return corners[(x, y)]
    return (((x * 36 + 20) & 255) << 16) | (((y * 50 + 15) & 255) << 8) | ((x * 7 + y * 29 + 3) & 255)


# The indexed pattern: six distinct colours, index (x + 2y) % 6.
PALETTE6 = [0x102030, 0xE01020, 0x20C040, 0x3040F0, 0xF0E0D0, 0x808000]


def indexed(x, y):
    return (x + 2 * y) % 6


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, rows, plte=None, ihdr_size=None):
    w, h = ihdr_size or (width, height)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
    if plte is not None:
        out += chunk(b"PLTE", b"".join(struct.pack(">I", c)[1:] for c in plte))
    raw = b"".join(b"\x00" + r for r in rows)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def rgb_rows():
    return [b"".join(struct.pack(">I", pattern(x, y))[1:] for x in range(W)) for y in range(H)]


def bmp24(width, height, pixel, declared=None):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):   # bottom-up
        row = b"".join(struct.pack("<I", pixel(x, y))[:3] for x in range(width))
        rows.append(row + b"\x00" * (stride - len(row)))
    data = b"".join(rows)
    dw, dh = declared or (width, height)
    info = struct.pack("<IiiHHIIiiII", 40, dw, dh, 1, 24, 0, len(data), 2834, 2834, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    return head + info + data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def convert(*args):
    subprocess.run(["convert", *args], check=True, cwd=HERE)


def main():
    write("pattern7x5.png", png(W, H, 2, rgb_rows()))
    write("pattern7x5.bmp", bmp24(W, H, pattern))
    convert("pattern7x5.png", "-compress", "none", "pattern7x5.tif")
    convert("pattern7x5.png", "pattern7x5.gif")
    # JPEG: four flat 8 x 8 blocks (red, green / blue, white) survive
    # compression close to their colours.
    quads = lambda x, y: [[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]][y // 8][x // 8]
    write("quads16.bmp", bmp24(16, 16, quads))
    convert("quads16.bmp", "-quality", "95", "-sampling-factor", "1x1", "quads16.jpg")
    os.remove(os.path.join(HERE, "quads16.bmp"))
    write("indexed7x5.png", png(W, H, 3, [bytes(indexed(x, y) for x in range(W)) for y in range(H)], PALETTE6))

    # Bad input.
    good = png(W, H, 2, rgb_rows())
    write("empty.png", b"")
    write("not_an_image.png", b"This is a text file with the name of an image.\n")
    write("truncated.png", good[: len(good) // 2])
    write("huge_declared.png", png(W, H, 2, rgb_rows(), ihdr_size=(60000, 60000)))
    write("huge_declared.bmp", bmp24(W, H, pattern, declared=(60000, 60000)))

    # What an independent decoder (ImageMagick) reads from the small
    # real-world samples: raw RGB, 3 bytes a pixel, row after row.
    os.makedirs(os.path.join(HERE, "reference"), exist_ok=True)
    for name in ["multipage.tif", "no_time_for_that_tiny.gif", "palette_color.png", "quads16.jpg"]:
        convert(name + "[0]", "-depth", "8", "rgb:reference/" + name + ".rgb")


if __name__ == "__main__":
    main()
