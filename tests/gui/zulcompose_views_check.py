#!/usr/bin/env python3
"""Runs zulcompose.exe --synthesize through the emulator and checks it from
outside: on scenes rendered here exactly (textured planes at known
disparities), the print of synthesised views is byte for byte the print of
the views it saves composed as picture files, in the default and the print
mode with reverse, pos, gap and AA and in every output format; the views at
the cameras (or at the picture, with --depth) are those pictures; the depth
it saves reads back as the depth it was given; the summary names the
disparities; bad inputs get their message and exit code and leave no OUT.

Usage: zulcompose_views_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise."""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zulcompose_check import decode, run, write_bmp  # noqa: E402

FAILURES = []


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


# A slanted background and a box in front of it: (a, b, x0, x1, y0, y1,
# foreground) with disparity a + b xL over left-picture columns xL.
LAYERS = [(3.0, 0.02, -1e9, 1e9, -1e9, 1e9, 0), (9.0, 0.0, 39.5, 79.5, 10, 30, 1)]


def texture(x, y, fg):
    s1 = math.sin(x / 2.7 + y / 6.1)
    s2 = math.sin(x / 4.9 - y / 3.3 + 1.0)
    s3 = math.sin((x + y) / 8.3 + 2.0)
    hi, mid, lo = round(190 + 30 * s1 + 25 * s2), round(120 + 50 * s3), round(30 + 20 * s2)
    return (hi, mid, lo) if fg else (lo, mid, hi)


def render(width, height, p):
    """Pixels and disparities of the scene seen from position p."""
    pixels, disparity = [], []
    for y in range(height):
        for x in range(width):
            best, colour = -1e30, (0, 0, 0)
            for a, b, x0, x1, y0, y1, fg in LAYERS:
                xl = (x + p * a) / (1 - p * b)
                if not (x0 <= xl < x1 and y0 <= y < y1):
                    continue
                d = a + b * xl
                if d > best:
                    best, colour = d, texture(xl, y, fg)
            pixels.append(colour)
            disparity.append(best)
    return pixels, disparity


def write_grey16_png(path, width, height, samples):
    raw = b"".join(b"\0" + b"".join(struct.pack(">H", s) for s in samples[y * width:(y + 1) * width])
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 16, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                chunk(b"IEND", b""))


def read_grey16_png(path):
    """Samples of a 16-bit grey PNG with filters 0 to 4, or None."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 16 or colour != 0:
                return None
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, above = zlib.decompress(idat), 2 * width, [], bytearray(2 * width)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 2] if i >= 2 else 0
            b, c = above[i], above[i - 2] if i >= 2 else 0
            pr = [0, a, b, (a + b) // 2, 0][kind]
            if kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else b if pb <= pc else c
            row[i] = (row[i] + pr) & 255
        rows.append(row)
        above = row
    return [(r[2 * x] << 8) | r[2 * x + 1] for r in rows for x in range(width)]


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def check_synthesised_print_is_the_saved_views_composed(emulator, exe, work, source, extra, count, label):
    """For each case of options and format: OUT from --synthesize equals the
    saved views composed as files, byte for byte."""
    cases = [
        (["--width", "150"], "bmp"),
        (["--width", "161", "--height", "50", "--reverse", "--pos", "-3", "--gap", "1"], "png"),
        (["--width", "133", "--aa", "--pitch", "11.5"], "tif"),
        (["--print", "--width", "140", "--height", "45", "--pitch", "7.25", "--reverse", "--pos", "2"], "png"),
        (["--print", "--width", "90", "--aa", "--views", str(count + 1)], "tif"),
        (["--print", "--width", "97", "--pitch", "5.5", "--gap", "1"], "bmp"),
        (["--width", "120", "--threads", "3"], "jpg"),
        (["--print", "--width", "100", "--threads", "2"], "gif"),
    ]
    for options, ext in cases:
        for f in os.listdir(work):
            if f.startswith("v") and "_" in f:
                os.remove(os.path.join(work, f))
        synthesised, composed = f"syn.{ext}", f"frames.{ext}"
        code, err, out = run(emulator, exe, source + [synthesised, "--synthesize", str(count), "--save-views",
                                                      f"v_%02d.{ext if ext in ('bmp', 'png', 'tif') else 'png'}"] +
                             extra + options, work)
        if code != 0:
            fail(f"{label} {options} {ext}: --synthesize exits {code}: {err}")
            continue
        names = [f"v_{k:02d}.{ext if ext in ('bmp', 'png', 'tif') else 'png'}" for k in range(count)]
        missing = [n for n in names if not os.path.exists(os.path.join(work, n))]
        if missing:
            fail(f"{label} {options}: views not saved: {missing}")
            continue
        views = [] if "--views" in options else ["--views", str(count)]
        code, err, _ = run(emulator, exe, names + [composed] + views + options, work)
        if code != 0:
            fail(f"{label} {options} {ext}: composing the saved views exits {code}: {err}")
            continue
        if not same_bytes(os.path.join(work, synthesised), os.path.join(work, composed)):
            fail(f"{label} {options} {ext}: the synthesised print differs from its saved views composed")
        if "views synthesised, disparity" not in out:
            fail(f"{label} {options}: the summary names no disparities: {out!r}")


def check_depth_input(emulator, exe, work):
    width, height = 120, 40
    picture, disparity = render(width, height, 0.5)
    write_bmp(os.path.join(work, "photo.bmp"), width, height, lambda x, y: picture[y * width + x])
    samples = [round(d * 256) for d in disparity]
    write_grey16_png(os.path.join(work, "depth.png"), width, height, samples)
    depth = ["--depth", "depth.png", "--disparity", "0:255.99609375"]
    check_synthesised_print_is_the_saved_views_composed(emulator, exe, work, ["photo.bmp"], depth, 5, "depth")

    # The middle view is the picture; the saved depth is the depth given;
    # black near reads the map the other way round.
    code, err, out = run(emulator, exe, ["photo.bmp", "o.png", "--synthesize", "5", "--save-views", "m%d.png",
                                         "--save-depth", "saved.png"] + depth, work)
    if code != 0:
        fail(f"depth: exits {code}: {err}")
        return
    middle = decode(os.path.join(work, "m2.png"))
    if middle and middle[2] != picture:
        fail("depth: the middle view is not the picture")
    if read_grey16_png(os.path.join(work, "saved.png")) != samples:
        fail("depth: --save-depth does not read back as the depth given")
    if "disparity 3.03 to 9.00 px" not in out:
        fail(f"depth: the summary does not name the disparities 3.03 to 9: {out!r}")
    # An 8-bit grey PNG (its rows filtered as ImageMagick chooses) read here
    # gives the views its copy as BMP gives through the codec.
    subprocess.run(["convert", os.path.join(work, "depth.png"), "-depth", "8", os.path.join(work, "depth8.png")],
                   check=True)
    subprocess.run(["convert", os.path.join(work, "depth8.png"), "-type", "Grayscale", "BMP3:" +
                    os.path.join(work, "depth8.bmp")], check=True)
    for name, pattern in (("depth8.png", "p8_%d.png"), ("depth8.bmp", "b8_%d.png")):
        code, err, _ = run(emulator, exe, ["photo.bmp", "e.png", "--synthesize", "5", "--save-views", pattern,
                                           "--depth", name, "--disparity", "0:20"], work)
        if code != 0 or err:
            fail(f"depth: {name} exits {code}: {err}")
    for k in range(5):
        if not same_bytes(os.path.join(work, f"p8_{k}.png"), os.path.join(work, f"b8_{k}.png")):
            fail(f"depth: view {k} of an 8-bit grey PNG differs from that of its BMP")
    inverted = [65535 - s for s in samples]
    write_grey16_png(os.path.join(work, "inverted.png"), width, height, inverted)
    code, err, _ = run(emulator, exe, ["photo.bmp", "b.png", "--synthesize", "5", "--save-views", "b%d.png",
                                       "--depth", "inverted.png", "--depth-near", "black", "--disparity",
                                       "0:255.99609375"], work)
    if code != 0 or not same_bytes(os.path.join(work, "b0.png"), os.path.join(work, "m0.png")):
        fail(f"depth: black near does not give the views of white near ({code}, {err})")


def check_pair(emulator, exe, work):
    width, height = 120, 40
    left, _ = render(width, height, 0.0)
    right, _ = render(width, height, 1.0)
    write_bmp(os.path.join(work, "pair.bmp"), 2 * width, height,
              lambda x, y: left[y * width + x] if x < width else right[y * width + x - width])
    check_synthesised_print_is_the_saved_views_composed(emulator, exe, work, ["pair.bmp"], [], 6, "pair")
    code, err, out = run(emulator, exe, ["pair.bmp", "o.png", "--synthesize", "6", "--save-views", "c%d.png"], work)
    if code != 0:
        fail(f"pair: exits {code}: {err}")
        return
    for k, pixels in ((0, left), (5, right)):
        view = decode(os.path.join(work, f"c{k}.png"))
        if view and view[2] != pixels:
            fail(f"pair: view {k} is not its camera's picture")

    # Two files, left and right, in a format the codec reads (GIF): the
    # cameras' views are their pictures as decoded.
    for name, pixels in (("left.bmp", left), ("right.bmp", right)):
        write_bmp(os.path.join(work, name), width, height, lambda x, y, p=pixels: p[y * width + x])
        subprocess.run(["convert", os.path.join(work, name), os.path.join(work, name[:-4] + ".gif")], check=True)
    code, err, out = run(emulator, exe, ["left.gif", "right.gif", "g.png", "--synthesize", "3", "--save-views",
                                         "g%d.png"], work)
    if code != 0:
        fail(f"pair of two GIF files: exits {code}: {err}")
        return
    for k, name in ((0, "left.gif"), (2, "right.gif")):
        view, picture = decode(os.path.join(work, f"g{k}.png")), decode(os.path.join(work, name))
        if view and picture and view[2] != picture[2]:
            fail(f"pair of two GIF files: view {k} is not {name}")


def check_bad_inputs(emulator, exe, work):
    width, height = 120, 40
    write_bmp(os.path.join(work, "small.bmp"), width, 20, lambda x, y: (x, y, 0))
    write_grey16_png(os.path.join(work, "small_depth.png"), 60, 40, [0] * 2400)
    write_bmp(os.path.join(work, "flat.bmp"), 2 * width, height, lambda x, y: (128, 128, 128))
    os.makedirs(os.path.join(work, "depths"), exist_ok=True)   # a folder given as a depth map
    # A pair whose right picture is 6 rows lower, and two pictures of noise.
    left, _ = render(width, height, 0.0)
    right, _ = render(width, height, 1.0)
    write_bmp(os.path.join(work, "shifted.bmp"), 2 * width, height,
              lambda x, y: left[y * width + x] if x < width else right[((y + 6) % height) * width + x - width])
    draw = random.Random(1)
    noise = [(draw.randrange(256), draw.randrange(256), draw.randrange(256)) for _ in range(2 * width * height)]
    write_bmp(os.path.join(work, "noise.bmp"), 2 * width, height, lambda x, y: noise[y * 2 * width + x])
    cases = [
        (["photo.bmp", "bad.png", "--synthesize", "4", "--depth", "small_depth.png", "--disparity", "0:9"], 2,
         "zulcompose: small_depth.png is 60 x 40, photo.bmp 120 x 40: a depth map must be of its picture's size"),
        (["photo.bmp", "bad.png", "--synthesize", "4", "--depth", "missing.png", "--disparity", "0:9"], 2,
         "zulcompose: missing.png: no such file"),
        (["photo.bmp", "bad.png", "--synthesize", "4", "--depth", "depths", "--disparity", "0:9"], 2,
         "zulcompose: depths: is a folder"),
        (["photo.bmp", "small.bmp", "bad.png", "--synthesize", "4"], 2,
         "zulcompose: small.bmp is 120 x 20, photo.bmp 120 x 40: the pictures must be of one size"),
        (["pair.bmp", "bad.png", "--synthesize", "4", "--save-views", "v%d%s.png"], 1, None),
        (["flat.bmp", "bad.png", "--synthesize", "4"], 2, "zulcompose: flat.bmp: nothing to match"),
        (["shifted.bmp", "bad.png", "--synthesize", "4"], 2, "zulcompose: shifted.bmp: the pair is not rectified"),
        (["noise.bmp", "bad.png", "--synthesize", "4"], 2, "zulcompose: noise.bmp: the pictures do not match"),
    ]
    for args, want, message in cases:
        out = os.path.join(work, "bad.png")
        if os.path.exists(out):
            os.remove(out)
        code, err, _ = run(emulator, exe, args, work)
        if code != want or len(err) != 1 or (message and not err[0].startswith(message)):
            fail(f"{args}: exit {code} and {err}, not {want} and {message or 'one line'}")
        if os.path.exists(out):
            fail(f"{args}: left an OUT behind")


def check_wide_range_is_bounded(emulator, exe, work):
    code, err, out = run(emulator, exe, ["pair.bmp", "wide.png", "--synthesize", "4", "--disparity", "-5000:5000"],
                         work)
    if code != 0 or len(err) != 1 or "bounded" not in err[0] or "views synthesised" not in out:
        fail(f"a range of -5000:5000: exit {code}, {err}, {out!r}: not one warning that it is bounded")


def main():
    emulator, exe, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check_depth_input(emulator, exe, work)
    check_pair(emulator, exe, work)
    check_bad_inputs(emulator, exe, work)
    check_wide_range_is_bounded(emulator, exe, work)
    if FAILURES:
        print(f"{len(FAILURES)} failures")
        return 1
    print("all synthesis checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
