#!/usr/bin/env python3
"""A 40000 x 25000 print (one gigapixel, 40 x 25 inches at 1000 dpi) from a
camera pair saved as an uncompressed TIFF (2 x 6000 x 4000, 144 MB), made by
zulcompose.exe through the emulator in the 32-bit process: its peak memory
(/usr/bin/time -v) stays below 600 MiB, and rows at the top, the middle and
the bottom, read back from the TIFF by the reader here, equal a model of the
composition written from its definition.

With --pair W H --out W H --peak-mib N the pair, the print and the bound
are those given instead (the 2 x 30000 x 20000 pair of 1.2 gigapixels,
3.6 GB, read band by band, is one such run).  The pair is removed after.

Usage: zulcompose_large_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
           [--pair W H --out W H --peak-mib N]
Exits 0 when every check holds, 1 otherwise."""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

from zulcompose_check import view_table

PAIR_W, PAIR_H = 12000, 4000
OUT_W, OUT_H = 40000, 25000
PITCH = 17.33
PEAK_LIMIT_KB = 600 * 1024


def source(x, y):
    """The pair's pixel (x, y): every column and row band tells itself."""
    return x & 255, ((x >> 8) + (y >> 8) * 13) & 255, y & 255


def write_pair(path):
    """An uncompressed RGB TIFF, little-endian, one strip per row."""
    row_bytes = PAIR_W * 3
    red = bytes(x & 255 for x in range(PAIR_W))
    high = [x >> 8 for x in range(PAIR_W)]
    header_size = 8
    entries = 11
    ifd_size = 2 + entries * 12 + 4
    offsets_at = header_size + ifd_size
    counts_at = offsets_at + 4 * PAIR_H
    bits_at = counts_at + 4 * PAIR_H
    data_at = bits_at + 6
    with open(path, "wb") as f:
        f.write(b"II*\0" + struct.pack("<I", header_size))
        tags = [(256, 4, 1, PAIR_W), (257, 4, 1, PAIR_H), (258, 3, 3, bits_at), (259, 3, 1, 1), (262, 3, 1, 2),
                (273, 4, PAIR_H, offsets_at), (277, 3, 1, 3), (278, 4, 1, 1), (279, 4, PAIR_H, counts_at),
                (284, 3, 1, 1), (296, 3, 1, 1)]
        f.write(struct.pack("<H", entries))
        for tag, kind, count, value in tags:
            packed = struct.pack("<HI", value, 0)[:4] if kind == 3 and count == 1 else struct.pack("<I", value)
            f.write(struct.pack("<HHI", tag, kind, count) + packed)
        f.write(struct.pack("<I", 0))
        f.write(b"".join(struct.pack("<I", data_at + y * row_bytes) for y in range(PAIR_H)))
        f.write(struct.pack("<I", row_bytes) * PAIR_H)
        f.write(struct.pack("<HHH", 8, 8, 8))
        row = bytearray(row_bytes)
        row[0::3] = red
        for y in range(PAIR_H):
            row[1::3] = bytes(((h + (y >> 8) * 13) & 255) for h in high) if y % 256 == 0 else row[1::3]
            row[2::3] = bytes((y & 255,)) * PAIR_W
            f.write(row)


def model_row(r, table):
    """Output row r: row group r // 3 samples work row 3 (r // 3), one
    sub-pixel of slant per row; rows past the last whole group are black."""
    groups = OUT_H // 3
    if r >= 3 * groups:
        return bytes(3 * OUT_W)
    sub = PAIR_W // 2
    hr, vr = sub / (3.0 * OUT_W), PAIR_H / OUT_H
    sy = math.trunc(3 * (r // 3) * vr)
    out = bytearray(3 * OUT_W)
    for x in range(OUT_W):
        for c in range(3):
            l = 3 * x + c - r % 3
            if l < 0:
                continue
            view = table[3 * x + c + 3 * groups - r]
            if view >= 2:
                continue
            sx = math.trunc((l + 3 * OUT_W * view) * hr)
            out[3 * x + c] = source(sx, sy)[c]
    return bytes(out)


def read_tiff_rows(path, wanted):
    """The given rows of an 8-bit RGB (or RGBA) TIFF or BigTIFF, strips
    uncompressed or deflated, as 3 bytes per pixel."""
    with open(path, "rb") as f:
        order = "<" if f.read(2) == b"II" else ">"
        magic = struct.unpack(order + "H", f.read(2))[0]
        big = magic == 43
        if big:
            f.read(4)
            ifd = struct.unpack(order + "Q", f.read(8))[0]
        else:
            ifd = struct.unpack(order + "I", f.read(4))[0]
        f.seek(ifd)
        count = struct.unpack(order + ("Q" if big else "H"), f.read(8 if big else 2))[0]
        sizes = {1: 1, 3: 2, 4: 4, 16: 8}
        codes = {1: "B", 3: "H", 4: "I", 16: "Q"}
        tags = {}
        for _ in range(count):
            entry = f.read(20 if big else 12)
            tag, kind, n = struct.unpack(order + ("HHQ" if big else "HHI"), entry[:12 if big else 8])
            field = entry[12:] if big else entry[8:]
            size = sizes.get(kind, 1) * n
            if size <= len(field):
                raw = field[:size]
            else:
                here = f.tell()
                f.seek(struct.unpack(order + ("Q" if big else "I"), field)[0])
                raw = f.read(size)
                f.seek(here)
            tags[tag] = list(struct.unpack(order + codes.get(kind, "B") * n, raw)) if kind in codes else raw
        width, height = tags[256][0], tags[257][0]
        samples = tags.get(277, [1])[0]
        compression = tags.get(259, [1])[0]
        rows_per_strip = tags.get(278, [height])[0]
        offsets, counts = tags[273], tags[279]
        predictor = tags.get(317, [1])[0]
        rows = {}
        for r in wanted:
            strip = r // rows_per_strip
            f.seek(offsets[strip])
            data = f.read(counts[strip])
            if compression in (8, 32946):
                data = zlib.decompress(data)
            elif compression != 1:
                raise ValueError(f"compression {compression}")
            line = samples * width
            start = (r - strip * rows_per_strip) * line
            pixels = bytearray(data[start:start + line])
            if predictor == 2:
                for i in range(samples, line):
                    pixels[i] = (pixels[i] + pixels[i - samples]) & 255
            rows[r] = bytes(b for i, b in enumerate(pixels) if i % samples < 3)
    return width, height, rows


def main():
    global PAIR_W, PAIR_H, OUT_W, OUT_H, PEAK_LIMIT_KB
    emulator, exe, work = sys.argv[1:4]
    args = sys.argv[4:]
    if "--pair" in args:
        i = args.index("--pair")
        PAIR_W, PAIR_H = int(args[i + 1]), int(args[i + 2])
    if "--out" in args:
        i = args.index("--out")
        OUT_W, OUT_H = int(args[i + 1]), int(args[i + 2])
    if "--peak-mib" in args:
        PEAK_LIMIT_KB = int(args[args.index("--peak-mib") + 1]) * 1024
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    pair = os.path.join(work, "pair.tif")
    write_pair(pair)
    out = os.path.join(work, "print.tif")
    result = subprocess.run(["/usr/bin/time", "-v", emulator, exe, "pair.tif", "print.tif", "--width", str(OUT_W),
                             "--height", str(OUT_H), "--quiet"], cwd=work, capture_output=True, text=True,
                            timeout=540)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    messages = [line for line in result.stderr.splitlines() if line.startswith("zulcompose")]
    failures = []
    if result.returncode != 0 or messages:
        failures.append(f"exit {result.returncode}, {messages}")
    if not peak or int(peak.group(1)) >= PEAK_LIMIT_KB:
        failures.append(f"peak memory {peak.group(1) if peak else '?'} kB, the bound {PEAK_LIMIT_KB} kB")
    if not failures:
        middle = OUT_H // 2 + 1
        wanted = [0, 1, 2, middle, middle + 1, middle + 2, OUT_H - 4, OUT_H - 3, OUT_H - 2, OUT_H - 1]
        width, height, rows = read_tiff_rows(out, wanted)
        if (width, height) != (OUT_W, OUT_H):
            failures.append(f"{width} x {height}")
        else:
            table = view_table(3 * OUT_W + OUT_H + 10, PITCH, 2)
            for r in wanted:
                want = model_row(r, table)
                if rows[r] != want:
                    bad = next(i for i in range(len(want)) if rows[r][i] != want[i])
                    failures.append(f"row {r} differs from the model from pixel {bad // 3} on")
    shutil.rmtree(work, ignore_errors=True)
    for text in failures:
        print("FAIL: " + text)
    print(f"peak {peak.group(1) if peak else '?'} kB; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
