#!/usr/bin/env python3
"""Runs zulcompose.exe through the emulator and checks it from outside:
its help, every kind of bad input (one line on standard error, its exit
code, no OUT left behind), its output read back by an independent decoder
(ImageMagick) against a model of the composition written here from its
definition, the pitch of an lpi/dpi run and the resolution it records, and a
pitch test whose bands are measured for their pitch.

Usage: zulcompose_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise."""
import math
import os
import shutil
import struct
import subprocess
import sys
import zlib

FAILURES = []


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


def run(emulator, exe, args, cwd):
    result = subprocess.run([emulator, exe] + args, cwd=cwd, capture_output=True, text=True, timeout=240)
    lines = [line for line in result.stderr.splitlines() if line.strip()]
    return result.returncode, lines, result.stdout


def pair_color(x, y, width):
    """A pair whose channels all vary, different in its two halves."""
    half = width // 2
    view = 1 if x >= half else 0
    vx = x - view * half
    r = (vx * 37 + y * 11 + view * 90) & 255
    g = (vx * 5 + y * 53 + 17) & 255
    b = (vx * vx + 3 * y * y + 91 + view * 40) & 255
    return r, g, b


def write_bmp(path, width, height, color):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = color(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_rgba_png(path, width, height, color):
    """An 8-bit RGBA PNG: color(x, y) gives (r, g, b, alpha)."""
    raw = b"".join(b"\0" + b"".join(bytes(color(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def decode(path):
    """(width, height, [(r, g, b)...]) read by ImageMagick, or None."""
    try:
        size = subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"], capture_output=True, check=True,
                              text=True).stdout.split()
        raw = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        fail(f"cannot decode {path}: {error}")
        return None
    w, h = int(size[0]), int(size[1])
    return w, h, [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def view_table(n, pitch, views):
    """The view table step by step: entry j is the view of column j."""
    dt = pitch / views
    acc, v, table = dt, 0, []
    for j in range(n):
        table.append(v)
        if j >= math.trunc(acc):
            v += 1
            acc += dt
            if v == views:
                v = 0
    return table


def model(src, sw, sh, width, height, pitch, pictures=2, views=2, reverse=0, gap=0, pos=0):
    """The composition from its definition: the view table step by step, the
    nearest-neighbour work image, three rows per row group, one sub-pixel of
    slant per row; pos reads the table further on, gap blackens the start of
    each run, reverse turns the view order round."""
    groups = height // 3
    p = max(1, math.trunc(pitch))
    e = pos % p
    n = 3 * width + 3 * groups + e + 400
    table = view_table(n, pitch, views)
    start = [0] * n
    for j in range(1, n):
        start[j] = start[j - 1] if table[j] == table[j - 1] else j
    end = [n - 1] * n
    for j in range(n - 2, -1, -1):
        end[j] = end[j + 1] if table[j] == table[j + 1] else j
    sub = sw // pictures
    hr, vr = sub / (3.0 * width), sh / height
    out = [(0, 0, 0)] * (width * height)
    for r in range(3 * groups):
        row = 3 * (r // 3)
        sy = math.trunc(row * vr)
        for x in range(width):
            pixel = [0, 0, 0]
            for c in range(3):
                l = 3 * x + c - r % 3
                if l < 0:
                    continue
                m = 3 * x + c + 3 * groups - r + e
                if m - start[m] < min(gap, end[m] - start[m]):
                    continue
                view = views - 1 - table[m] if reverse else table[m]
                if view >= pictures:
                    continue
                sx = math.trunc((l + 3 * width * view) * hr)
                if 0 <= sx < sw and 0 <= sy < sh:
                    pixel[c] = src[sy * sw + sx][c]
            out[r * width + x] = tuple(pixel)
    return out


def print_model(pictures, pw, ph, width, height, pitch, views=2, reverse=0, gap=0, pos=0):
    """The print mode from its definition: the view table over pixel columns
    (pos, gap and reverse as in the default mode), every picture resampled to
    the output size by the nearest pixel; pictures is a list of pw x ph
    pixel lists."""
    p = max(1, math.trunc(pitch))
    e = pos % p
    n = width + e + 400
    table = view_table(n, pitch, views)
    out = [(0, 0, 0)] * (width * height)
    for x in range(width):
        m = x + e
        start, end = m, m
        while start > 0 and table[start - 1] == table[m]:
            start -= 1
        while end + 1 < n and table[end + 1] == table[m]:
            end += 1
        if m - start < min(gap, end - start):
            continue
        view = views - 1 - table[m] if reverse else table[m]
        if view >= len(pictures):
            continue
        for y in range(height):
            out[y * width + x] = pictures[view][(y * ph // height) * pw + x * pw // width]
    return out


def check_conventions(emulator, exe, work, src, sw, sh):
    """--version, the summary line and --quiet, a width alone, pictures as
    separate files equal to the strip, the print mode, threads."""
    code, err, out = run(emulator, exe, ["--version"], work)
    if code != 0 or err or not out.startswith("zulcompose 7."):
        fail(f"--version: exit {code}, stderr {err}, stdout {out!r}")
    code, err, out = run(emulator, exe, ["pair.bmp", "summary.png", "--width=60", "--height=21"], work)
    if code != 0 or err or not out.startswith("zulcompose: 60 x 21, pitch 17.33 sub-pixels, "):
        fail(f"summary: exit {code}, stderr {err}, stdout {out!r}")
    code, err, out = run(emulator, exe, ["pair.bmp", "quiet.png", "--width=60", "--height=21", "--quiet"], work)
    if code != 0 or err or out:
        fail(f"--quiet: exit {code}, stderr {err}, stdout {out!r}")
    code, err, _ = run(emulator, exe, ["pair.bmp", "progress.png", "--width=60", "--height=21", "--progress"], work)
    if code != 0 or not err or "100% (21 of 21 rows)" not in err[-1]:
        fail(f"--progress: exit {code}, stderr {err}")
    # A width alone: the 150 x 40 picture keeps its aspect ratio (60 x 16).
    code, err, _ = run(emulator, exe, ["pair.bmp", "aspect.png", "--width", "60", "--quiet"], work)
    got = decode(os.path.join(work, "aspect.png")) if code == 0 else None
    if code != 0 or err or not got or got[:2] != (60, 16):
        fail(f"--width alone: exit {code}, stderr {err}, size {got[:2] if got else None}")
    # Pictures as files: the halves of the pair (150 columns each; the pair's
    # last column belongs to neither) give what the pair gives.
    half = sw // 2
    for v in range(2):
        write_bmp(os.path.join(work, f"view{v}.bmp"), half, sh, lambda x, y, v=v: src[y * sw + v * half + x])
    for extra in ([], ["--print", "--pitch", "5.5"], ["--aa", "--views", "3"]):
        options = ["--width", "70", "--height", "24", "--quiet"] + extra
        code_a, err_a, _ = run(emulator, exe, ["pair.bmp", "strip.bmp"] + options, work)
        code_b, err_b, _ = run(emulator, exe, ["view0.bmp", "view1.bmp", "frames.bmp"] + options, work)
        a, b = decode(os.path.join(work, "strip.bmp")), decode(os.path.join(work, "frames.bmp"))
        if code_a or code_b or a is None or b is None or a != b:
            fail(f"picture files {extra}: exits {code_a} {code_b}, {err_a} {err_b}, equal {a == b}")
    code, err, _ = run(emulator, exe, ["view0.bmp", "pair.bmp", "mixed.bmp"], work)
    if code != 2 or not err or "the pictures must be of one size" not in err[0]:
        fail(f"pictures of two sizes: exit {code}, stderr {err}")
    # Equal widths and different heights are refused as well, in either order
    # and in both modes.
    # BMP and JPEG: files that zulcompose reads itself and files it leaves to
    # the codec.
    write_bmp(os.path.join(work, "tall.bmp"), 40, 30, lambda x, y: (x, y, 7))
    write_bmp(os.path.join(work, "short.bmp"), 40, 20, lambda x, y: (x, y, 9))
    for name in ["tall", "short"]:
        subprocess.run(["convert", os.path.join(work, name + ".bmp"), os.path.join(work, name + ".jpg")], check=True)
    size = {"tall": "40 x 30", "short": "40 x 20"}
    for names, mode in [(["tall.bmp", "short.bmp"], []), (["short.bmp", "tall.bmp"], ["--print"]),
                        (["tall.jpg", "short.jpg"], ["--print"]), (["short.jpg", "tall.jpg"], [])]:
        code, err, _ = run(emulator, exe, names + ["heights.png"] + mode, work)
        first, second = names
        want = (f"zulcompose: {second} is {size[second[:-4]]}, {first} {size[first[:-4]]}: the pictures must be of "
                "one size")
        if code != 2 or err != [want] or os.path.exists(os.path.join(work, "heights.png")):
            fail(f"pictures of one width and two heights {names} {mode}: exit {code}, stderr {err}")
    # The print mode against its model, with reverse, gap and pos.
    pictures = [[src[y * sw + v * half + x] for y in range(sh) for x in range(half)] for v in range(2)]
    for name, options, params in [
        ("print.png", [], dict(pitch=6.5)),
        ("print_meanings.png", ["--views", "3", "--reverse", "--gap", "1", "--pos", "2"],
         dict(pitch=9.25, views=3, reverse=1, gap=1, pos=2)),
    ]:
        args = ["pair.bmp", name, "--print", "--width", "77", "--height", "29", "--pitch", str(params["pitch"]),
                "--quiet"] + options
        code, err, _ = run(emulator, exe, args, work)
        if code != 0 or len(err) > 1:
            fail(f"{args}: exit {code}, stderr {err}")
            continue
        compare(name, decode(os.path.join(work, name)), 77, 29, print_model(pictures, half, sh, 77, 29, **params))
    # A pitch test records --dpi.
    code, err, _ = run(emulator, exe, ["--pitch-test", "pitch_dpi.png", "--from=15", "--to=16", "--step=1", "--dpi=300",
                                       "--width=200", "--quiet"], work)
    got = subprocess.run(["identify", "-format", "%x %U", os.path.join(work, "pitch_dpi.png")], capture_output=True,
                         text=True).stdout.split()
    if code != 0 or err or len(got) < 2 or abs(float(got[0]) * (2.54 if "Centimeter" in got[1] else 1) - 300) > 0.5:
        fail(f"pitch test with --dpi: exit {code}, stderr {err}, resolution {got}")
    # Threads: one and many give the same file.
    outputs = []
    for threads in ("1", "5"):
        name = f"threads{threads}.bmp"
        code, err, _ = run(emulator, exe, ["pair.bmp", name, "--width", "333", "--height", "99", "--aa", "--threads",
                                           threads, "--quiet"], work)
        with open(os.path.join(work, name), "rb") as f:
            outputs.append(f.read() if code == 0 else None)
    if outputs[0] is None or outputs[0] != outputs[1]:
        fail("--threads 1 and 5 give different files")


def composed_in_formats(emulator, exe, work, source, options, formats):
    """source composed to 20 x 9 in each (extension, extra options) of
    formats: the decoded pixels of each, or None after a failure."""
    decoded = []
    for i, (extension, extra) in enumerate(formats):
        name = f"fourth{i}.{extension}"
        args = [source, name, "--width", "20", "--height", "9", "--quiet"] + options + extra
        code, err, _ = run(emulator, exe, args, work)
        got = decode(os.path.join(work, name)) if code == 0 else None
        if code != 0 or err or got is None or got[:2] != (20, 9):
            fail(f"{args}: exit {code}, stderr {err}")
            return None
        decoded.append(got[2])
    return decoded


def check_fourth_byte(emulator, exe, work):
    """The pixels are the same in every format, in both modes, with and
    without --aa, for a source the codec draws opaque (fourth byte 0xFF) and
    for one whose alpha varies: the fourth byte of a source word never
    reaches a file.  Outputs of at most 256 pixels, so that GIF keeps every
    colour.  JPEG, which loses, on sources of one colour (opaque, and half
    transparent), whose prints are of one colour too."""
    def color(x, y):
        return (x * 19 + 5 * y) & 255, (y * 37 + 3 * x) & 255, (x * x + 30) & 255

    write_bmp(os.path.join(work, "opaque.bmp"), 24, 6, color)
    write_rgba_png(os.path.join(work, "alpha.png"), 24, 6, lambda x, y: color(x, y) + ((x * 41 + y * 13 + 128) & 255,))
    write_bmp(os.path.join(work, "flat.bmp"), 24, 6, lambda x, y: (10, 20, 30))
    write_rgba_png(os.path.join(work, "flat_half.png"), 24, 6, lambda x, y: (10, 20, 30, 128))
    lossless = [("png", []), ("bmp", []), ("tif", []), ("tif", ["--compress"]), ("gif", [])]
    for mode in ([], ["--print", "--pitch", "3.5"]):
        for aa in ([], ["--aa"]):
            for source in ["opaque.bmp", "alpha.png"]:
                decoded = composed_in_formats(emulator, exe, work, source, mode + aa, lossless)
                for (extension, extra), pixels in zip(lossless[1:], decoded[1:] if decoded else []):
                    bad = [i for i, (a, b) in enumerate(zip(pixels, decoded[0])) if a != b]
                    if bad:
                        fail(f"{source} {mode} {aa}: {extension} {extra} differs from the PNG in {len(bad)} pixels, "
                             f"first ({bad[0] % 20}, {bad[0] // 20}): {pixels[bad[0]]} vs {decoded[0][bad[0]]}")
            for source in ["flat.bmp", "flat_half.png"]:
                decoded = composed_in_formats(emulator, exe, work, source, mode + aa, [("png", []), ("jpg", [])])
                if decoded:
                    # Its mean colour (the default mode's slant leaves black
                    # sub-pixels at the left edge, where JPEG rings).
                    means = [[sum(p[c] for p in pixels) / len(pixels) for c in range(3)] for pixels in decoded]
                    error = max(abs(a - b) for a, b in zip(*means))
                    if error > 1.5:
                        fail(f"{source} {mode} {aa}: the JPEG's mean colour {means[1]} is not the PNG's {means[0]}")


def check_period_warning(emulator, exe, work):
    """A pitch below one column per view is printed with a period of the view
    count: the run says so (exit 0, OUT written) and gives the period the
    sheet gets."""
    cases = [
        (["--print", "--lpi", "60", "--dpi", "100"],
         ["zulcompose: warning: pitch 1.666666667 pixels, below one column per view (2 views): the sheet's period is "
          "2 pixels (50 lpi at 100 dpi)"]),
        (["--pitch", "2.5", "--views", "3", "--pictures", "3"],
         ["zulcompose: warning: pitch 2.5 sub-pixels, below one column per view (3 views): the sheet's period is 3 "
          "sub-pixels"]),
        (["--print", "--pitch", "2"], []),
    ]
    for options, warnings in cases:
        args = ["pair.bmp", "period.png", "--width", "60", "--height", "12", "--quiet"] + options
        code, err, _ = run(emulator, exe, args, work)
        got = decode(os.path.join(work, "period.png")) if code == 0 else None
        if code != 0 or err != warnings or not got or got[:2] != (60, 12):
            fail(f"{args}: exit {code}, stderr {err} (want {warnings})")
        if os.path.exists(os.path.join(work, "period.png")):
            os.remove(os.path.join(work, "period.png"))
    # A pitch test's bands below one column per view.
    code, err, _ = run(emulator, exe, ["--pitch-test", "period.png", "--from", "1", "--to", "3", "--step", "1",
                                       "--print", "--width", "60", "--quiet"], work)
    want = ["zulcompose: warning: 1 of 3 bands are below one column per view (2 views): they print with a period of "
            "2 pixels"]
    if code != 0 or err != want or not os.path.exists(os.path.join(work, "period.png")):
        fail(f"pitch test from 1: exit {code}, stderr {err} (want {want})")


def check_help(emulator, exe, work):
    code, err, out = run(emulator, exe, ["--help"], work)
    if code != 0 or err:
        fail(f"--help: exit {code}, stderr {err}")
    for word in ["PAIR OUT", "at most 256 pictures", "--width", "--height", "--pictures", "--views", "--pitch", "--reverse", "--pos",
                 "--gap", "--aa", "--lpi", "--dpi", "--pitch-test", "--from", "--to", "--step", "--print", "--threads",
                 "--quality", "--compress", "--progress", "--quiet", "--version", "--option=value", "Exit codes"]:
        if word not in out:
            fail(f"--help does not list {word}")


def check_bad_inputs(emulator, exe, work):
    with open(os.path.join(work, "notimage.bmp"), "w") as f:
        f.write("this is not an image\n")
    os.makedirs(os.path.join(work, "taken.png"), exist_ok=True)   # a folder where OUT should go
    os.makedirs(os.path.join(work, "afolder.bmp"), exist_ok=True)   # a folder named as a source
    with open(os.path.join(work, "big.bmp"), "wb") as f:   # 1 GiB and a byte, sparse
        f.truncate((1 << 30) + 1)
    with open(os.path.join(work, "keep.png"), "wb") as f:
        f.write(b"old contents")
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    for name in ["truncated.png", "huge_declared.png"]:
        shutil.copyfile(os.path.join(data, name), os.path.join(work, name))
    cases = [
        (["missing.bmp", "o1.png"], 2, "zulcompose: missing.bmp: no such file", "o1.png"),
        (["nofolder\\missing.bmp", "o1.png"], 2, "zulcompose: nofolder\\missing.bmp: no such file", "o1.png"),
        (["afolder.bmp", "o1.png"], 2, "zulcompose: afolder.bmp: is a folder", "o1.png"),
        (["big.bmp", "o1.png"], 4, "zulcompose: big.bmp is too large: 1073741825 bytes, more than the 1073741824 "
         "bytes a source may have", "o1.png"),
        (["pair.bmp", "o1.png", "--pictures", "257"], 1,
         "zulcompose: more than the 256 pictures a composition may have (--pictures 257)", "o1.png"),
        (["notimage.bmp", "o2.png"], 2, "zulcompose: cannot read notimage.bmp as an image", "o2.png"),
        (["pair.bmp", "o3.png", "--bogus"], 1, "zulcompose: unknown option --bogus (see --help)", "o3.png"),
        (["pair.bmp", "o4.png", "--width", "0"], 1, "zulcompose: --width must be positive, not 0", "o4.png"),
        (["pair.bmp", "o5.png", "--views", "-2"], 1, "zulcompose: --views must be positive, not -2", "o5.png"),
        (["pair.bmp", "o6.png", "--pitch", "-1"], 1, "zulcompose: --pitch must be positive, not -1", "o6.png"),
        (["pair.bmp", "o7.png", "--gap", "x"], 1, "zulcompose: --gap: x is not a whole number", "o7.png"),
        (["pair.bmp", "o8.webp"], 1, "zulcompose: o8.webp must end in .bmp, .jpg, .gif, .png or .tif", "o8.webp"),
        (["pair.bmp"], 1, "zulcompose: needs PAIR and OUT (see --help)", None),
        (["pair.bmp", "nofolder\\o9.png"], 3, "zulcompose: cannot write nofolder\\o9.png", "nofolder"),
        (["pair.bmp", "taken.png"], 3, "zulcompose: cannot write taken.png", None),
        (["pair.bmp", "o10.gif", "--width", "200000", "--height", "200000"], 4,
         "zulcompose: a 200000 x 200000 output (152587 MB) is more than this process can hold", "o10.gif"),
        (["pair.bmp", "o13.png", "--width", "200001", "--height", "10"], 4,
         "zulcompose: 200001 x 10 is larger than the 200000 x 200000 the composer takes", "o13.png"),
        (["missing.bmp", "keep.png"], 2, "zulcompose: missing.bmp: no such file", None),
        (["truncated.png", "o11.png"], 2,
         "zulcompose: truncated.png is truncated: it ends inside its IDAT chunk", "o11.png"),
        # Read a row at a time, a declared size needs no memory beyond a row:
        # the file is refused for the data it lacks.
        (["huge_declared.png", "o12.png"], 2,
         "zulcompose: huge_declared.png is truncated: its compressed data ends before row 0", "o12.png"),
    ]
    before = set(os.listdir(work))
    for args, code, message, absent in cases:
        got, err, _ = run(emulator, exe, args, work)
        if got != code or err != [message]:
            fail(f"{args}: exit {got} (want {code}), stderr {err} (want [{message!r}])")
        if absent and os.path.exists(os.path.join(work, absent)):
            fail(f"{args}: {absent} was left behind")
    leftovers = sorted(set(os.listdir(work)) - before)
    if leftovers:
        fail(f"files left by failed runs: {leftovers}")
    os.remove(os.path.join(work, "big.bmp"))
    if not os.path.isdir(os.path.join(work, "taken.png")):
        fail("the folder in OUT's place was touched")
    with open(os.path.join(work, "keep.png"), "rb") as f:
        if f.read() != b"old contents":
            fail("a failed run changed an existing OUT")


def check_replacing(emulator, exe, work):
    """OUT is replaced whole and nothing beside it is touched: a file whose
    name is OUT's with a suffix keeps its contents through a run."""
    neighbour = os.path.join(work, "beside.bmp.zulcompose-part")
    with open(neighbour, "wb") as f:
        f.write(b"a file of the user's")
    code, err, _ = run(emulator, exe, ["pair.bmp", "beside.bmp", "--width", "40", "--height", "20", "--quiet"], work)
    got = decode(os.path.join(work, "beside.bmp")) if code == 0 else None
    if code != 0 or err or got is None or got[:2] != (40, 20):
        fail(f"beside.bmp: exit {code}, stderr {err}")
    if not os.path.exists(neighbour):
        fail("a run removed a file beside OUT")
    else:
        with open(neighbour, "rb") as f:
            if f.read() != b"a file of the user's":
                fail("a run changed a file beside OUT")


def compare(name, got, want_w, want_h, want):
    if got is None:
        return
    w, h, pixels = got
    if (w, h) != (want_w, want_h):
        fail(f"{name}: {w} x {h}, want {want_w} x {want_h}")
        return
    bad = sum(1 for a, b in zip(pixels, want) if a != b)
    if bad:
        first = next(i for i, (a, b) in enumerate(zip(pixels, want)) if a != b)
        fail(f"{name}: {bad} pixels differ from the model, first at ({first % w}, {first // w}): "
             f"{pixels[first]} vs {want[first]}")


def check_compositions(emulator, exe, work, src, sw, sh):
    cases = [
        ("plain.png", [], dict(width=120, height=46, pitch=17.33), []),
        ("plain.bmp", ["--width", "97", "--height", "31", "--pitch", "7.3"], dict(width=97, height=31, pitch=7.3),
         []),
        ("meanings.tif", ["--width", "90", "--height", "33", "--pitch", "11.5", "--views", "3", "--reverse",
                          "--gap", "2", "--pos", "-4"],
         dict(width=90, height=33, pitch=11.5, views=3, reverse=1, gap=2, pos=-4),
         ["zulcompose: warning: 3 views of 2 pictures: view 2 black",
          "zulcompose: warning: a gap of 2 leaves view runs of 1 column (a view is 3.833333333 columns wide)"]),
        ("lpi.png", ["--width", "100", "--height", "30", "--lpi", "60", "--dpi", "600"],
         dict(width=100, height=30, pitch=30.0), []),
    ]
    for name, options, params, warnings in cases:
        args = ["pair.bmp", name] + options
        if not options:
            args += ["--width", "120", "--height", "46"]
        code, err, _ = run(emulator, exe, args, work)
        if code != 0 or err != warnings:
            fail(f"{args}: exit {code}, stderr {err} (want {warnings})")
            continue
        compare(name, decode(os.path.join(work, name)), params["width"], params["height"],
                model(src, sw, sh, **params))
    # The lpi/dpi run records 600 dots per inch (the decoder may report it
    # per centimetre).
    for name in ["lpi.png"]:
        got = subprocess.run(["identify", "-format", "%x %U", os.path.join(work, name)], capture_output=True,
                             text=True).stdout.split()
        if len(got) < 2:
            fail(f"{name}: no resolution read")
            continue
        value, unit = float(got[0]), got[1]
        dpi = value * 2.54 if "Centimeter" in unit else value
        if abs(dpi - 600) > 0.5:
            fail(f"{name}: resolution {got}, want 600 dpi")
    for extension in ["bmp", "jpg", "tif"]:
        name = "dpi." + extension
        code, err, _ = run(emulator, exe, ["pair.bmp", name, "--width", "50", "--height", "12", "--lpi", "50",
                                           "--dpi", "300"], work)
        got = subprocess.run(["identify", "-format", "%x %U", os.path.join(work, name)], capture_output=True,
                             text=True).stdout.split()
        if code != 0 or len(got) < 2:
            fail(f"{name}: exit {code}, {err}, resolution {got}")
            continue
        dpi = float(got[0]) * (2.54 if "Centimeter" in got[1] else 1)
        if abs(dpi - 300) > 0.5:
            fail(f"{name}: resolution {got}, want 300 dpi")


def measured_pitch(pixels, width, row, from_x):
    """Mean distance in sub-pixels between the rising edges of white along
    one row's sub-pixels (each channel of each pixel one sub-pixel)."""
    bits = []
    for x in range(from_x, width):
        bits += [1 if channel > 127 else 0 for channel in pixels[row * width + x]]
    edges = [i for i in range(1, len(bits)) if bits[i] and not bits[i - 1]]
    if len(edges) < 3:
        return None
    return (edges[-1] - edges[0]) / (len(edges) - 1)


def check_pitch_test(emulator, exe, work):
    start, stop, step, width, height = 15.0, 18.0, 0.5, 720, 280
    args = ["--pitch-test", "pitch.png", "--from", str(start), "--to", str(stop), "--step", str(step),
            "--width", str(width), "--height", str(height)]
    code, err, _ = run(emulator, exe, args, work)
    if code != 0 or err:
        fail(f"pitch test: exit {code}, stderr {err}")
        return
    got = decode(os.path.join(work, "pitch.png"))
    if got is None:
        return
    w, h, pixels = got
    if (w, h) != (width, height):
        fail(f"pitch test: {w} x {h}")
        return
    bands = 7
    for band in range(bands):
        top, bottom = band * height // bands, (band + 1) * height // bands
        want = start + band * step
        label = f"{want:.1f}"
        label_right = 2 + 8 * len(label) + 4
        # The label box: white with black glyph pixels, in the band's middle.
        box_top = top + (bottom - top - 16) // 2
        box = [pixels[y * w + x] for y in range(box_top, box_top + 16) for x in range(2, label_right)]
        whites = sum(1 for p in box if p == (255, 255, 255))
        blacks = sum(1 for p in box if p == (0, 0, 0))
        if whites + blacks != len(box) or blacks < 20 * len(label) // 2 or whites < len(box) // 2:
            fail(f"band {band}: label box holds {whites} white, {blacks} black of {len(box)}")
        # Each of the band's first rows of a row group shows its pitch.
        for row in (top, top + 3, bottom - 3 - (bottom - top) % 3):
            pitch = measured_pitch(pixels, w, row, label_right + 8)
            if pitch is None or abs(pitch - want) > 0.03:
                fail(f"band {band} row {row}: pitch {pitch}, want {want}")


def check_large_print(emulator, exe, work):
    """100 megapixels in the 32-bit program, far beyond the screen."""
    name = os.path.join(work, "large.png")
    code, err, _ = run(emulator, exe, ["pair.bmp", "large.png", "--width", "12000", "--height", "8334"], work)
    if code != 0 or err:
        fail(f"100 megapixels: exit {code}, stderr {err}")
        return
    size = subprocess.run(["identify", "-format", "%w %h", name], capture_output=True, text=True).stdout.split()
    if size != ["12000", "8334"]:
        fail(f"100 megapixels: decoded size {size}")
    # The last composed row group and the row below it (8334 = 3 x 2778).
    row = subprocess.run(["convert", name, "-crop", "12000x1+0+8333", "-depth", "8", "rgb:-"], capture_output=True,
                         check=False).stdout
    if len(row) != 36000 or max(row) == 0:
        fail("100 megapixels: the last row is not composed")
    os.remove(name)


def recorded_dpi(path):
    """The resolution ImageMagick reads from the file, in dots per inch
    (it may report it per centimetre), or None."""
    got = subprocess.run(["identify", "-format", "%x %U", path], capture_output=True, text=True).stdout.split()
    if len(got) < 2:
        return None
    return float(got[0]) * (2.54 if "Centimeter" in got[1] else 1)


def check_default_resolution(emulator, exe, work):
    """Without --dpi every format that can hold a resolution records 96 dpi,
    in both modes and in a pitch test."""
    runs = [([], f"default.{extension}") for extension in ("bmp", "png", "tif", "jpg")]
    runs += [(["--print", "--pitch", "5.5"], f"default_print.{extension}") for extension in ("bmp", "png", "tif", "jpg")]
    for options, name in runs:
        code, err, _ = run(emulator, exe, ["pair.bmp", name, "--width", "50", "--height", "12", "--quiet"] + options,
                           work)
        dpi = recorded_dpi(os.path.join(work, name)) if code == 0 else None
        if code != 0 or err or dpi is None or abs(dpi - 96) > 0.05:
            fail(f"{name} without --dpi: exit {code}, stderr {err}, {dpi} dpi, want 96")
    code, err, _ = run(emulator, exe, ["--pitch-test", "pitch_default.png", "--from=15", "--to=16", "--step=1",
                                       "--width=200", "--quiet"], work)
    dpi = recorded_dpi(os.path.join(work, "pitch_default.png")) if code == 0 else None
    if code != 0 or err or dpi is None or abs(dpi - 96) > 0.05:
        fail(f"pitch test without --dpi: exit {code}, stderr {err}, {dpi} dpi, want 96")


def main():
    emulator, exe, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sw, sh = 301, 40
    write_bmp(os.path.join(work, "pair.bmp"), sw, sh, lambda x, y: pair_color(x, y, sw))
    src = [pair_color(x, y, sw) for y in range(sh) for x in range(sw)]
    check_help(emulator, exe, work)
    check_bad_inputs(emulator, exe, work)
    check_replacing(emulator, exe, work)
    check_compositions(emulator, exe, work, src, sw, sh)
    check_conventions(emulator, exe, work, src, sw, sh)
    check_fourth_byte(emulator, exe, work)
    check_period_warning(emulator, exe, work)
    check_pitch_test(emulator, exe, work)
    check_large_print(emulator, exe, work)
    check_default_resolution(emulator, exe, work)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
