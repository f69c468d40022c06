#!/usr/bin/env python3
"""Runs zulcompose.exe through the emulator for the options that fit it to a
lens sheet and a panel: slanted lenses and the sub-pixel order against a
model written here from their meaning, read back by an independent decoder
(ImageMagick); display profiles saved, read and refused; quilts against
the strips of their views; the calibration pattern view by view;
the pitch test at print size measured; their help and
their bad values.

Usage: zulcompose_lens_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise."""
import math
import os
import shutil
import subprocess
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
    for word in ["--slant", "--subpixels", "rgb|bgr", "1/3", "--quilt COLSxROWS", "--quilt-order top|bottom",
                 "--calibrate OUT", "--label-mm", "--profile FILE", "--save-profile FILE"]:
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


def check_profiles(emulator, exe, work):
    """A saved profile gives what its options give; options replace its
    values; a missing file, a folder, an unknown key and a bad value are
    refused naming the file, the line and the key, and leave OUT unmade."""
    code, err, out = run(emulator, exe, ["--help"], work)
    for word in ["--profile FILE", "--save-profile FILE", "key = value"]:
        if word not in out:
            fail(f"--help does not name {word}")
    tuned = ["--pitch", "9.7", "--slant", "1/3", "--pos", "2", "--subpixels", "bgr", "--views", "3", "--width", "50",
             "--height", "21", "--dpi", "163.2"]
    code, err, out = run(emulator, exe, ["--save-profile", "sheet.txt"] + tuned, work)
    path = os.path.join(work, "sheet.txt")
    if code != 0 or err or out or not os.path.exists(path):
        fail(f"--save-profile alone: exit {code}, stderr {err}, stdout {out!r}")
        return
    with open(path) as f:
        lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    want = ["pitch = 9.7", "slant = 0.3333333333333333", "pos = 2", "subpixels = bgr", "views = 3", "print = 0",
            "width = 50", "height = 21", "dpi = 163.2"]
    if lines != want:
        fail(f"saved profile: {lines}")
    run(emulator, exe, ["pair.bmp", "by_options.bmp", "--quiet"] + tuned, work)
    run(emulator, exe, ["pair.bmp", "by_profile.bmp", "--quiet", "--profile", "sheet.txt"], work)
    run(emulator, exe, ["pair.bmp", "replaced.bmp", "--quiet", "--profile=sheet.txt", "--slant", "0"], work)
    run(emulator, exe, ["pair.bmp", "replaced_want.bmp", "--quiet", "--slant", "0"] + tuned[:2] + tuned[4:], work)
    files = {}
    for name in ["by_options.bmp", "by_profile.bmp", "replaced.bmp", "replaced_want.bmp"]:
        with open(os.path.join(work, name), "rb") as f:
            files[name] = f.read()
    if files["by_options.bmp"] != files["by_profile.bmp"]:
        fail("the composition with --profile differs from the one with its options")
    if files["replaced.bmp"] != files["replaced_want.bmp"] or files["replaced.bmp"] == files["by_profile.bmp"]:
        fail("--slant after --profile does not replace the profile's slant")
    # A composition that also saves its settings, over an older profile.
    code, err, _ = run(emulator, exe, ["pair.bmp", "saved.bmp", "--quiet", "--profile", "sheet.txt", "--pos", "5",
                                       "--save-profile", "sheet.txt"], work)
    with open(path) as f:
        if code != 0 or "pos = 5\n" not in f.read() or not os.path.exists(os.path.join(work, "saved.bmp")):
            fail(f"--save-profile with a composition: exit {code}, stderr {err}")
    os.makedirs(os.path.join(work, "folder.txt"), exist_ok=True)
    bad = [("colour.txt", "pitch = 17\n\ncolour = red\n", "zulcompose: colour.txt line 3: unknown key colour"),
           ("value.txt", "# mine\nviews = 2\nslant = steep\n",
            "zulcompose: value.txt line 3: slant: steep is not a number or a fraction"),
           ("width.txt", "width = -3\n", "zulcompose: width.txt line 1: width must be positive, not -3"),
           ("twice.txt", "pos = 1\npos = 2\n", "zulcompose: twice.txt line 2: given twice (first on line 1): pos")]
    for name, text, message in bad:
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    cases = [(name, message) for name, _, message in bad] + [
        ("missing.txt", "zulcompose: cannot read the profile missing.txt: no such file"),
        ("folder.txt", "zulcompose: cannot read the profile folder.txt: it is a folder")]
    for name, message in cases:
        code, err, out = run(emulator, exe, ["pair.bmp", "refused.png", "--profile", name], work)
        if code != 1 or err != [message] or os.path.exists(os.path.join(work, "refused.png")):
            fail(f"profile {name}: exit {code}, stderr {err}")
    code, err, _ = run(emulator, exe, ["--save-profile", "folder.txt"], work)
    if code != 3 or err != ["zulcompose: cannot write the profile folder.txt"]:
        fail(f"--save-profile onto a folder: exit {code}, stderr {err}")


def check_quilts(emulator, exe, work):
    """A quilt gives what the strip of its views gives, in either order and
    with a column and a row left over; a quilt too small for its grid is
    refused."""
    cols, rows, tw, th = 3, 2, 30, 20
    def view_color(v, x, y):
        return ((x * 23 + v * 40) & 255, (y * 31 + v * 70) & 255, (x * y + v * 101) & 255)
    write_bmp(os.path.join(work, "views.bmp"), cols * rows * tw, th,
              lambda x, y: view_color(x // tw, x % tw, y))
    for order, spare in (("bottom", 1), ("top", 0), ("top", 1)):
        def quilt_color(x, y, order=order, spare=spare):
            # The row left over is at the top when the bottom row comes first.
            grid_y = y - spare if order == "bottom" else y
            if x >= cols * tw or grid_y < 0 or grid_y >= rows * th:
                return (255, 0, 255)
            row = grid_y // th
            v = x // tw + cols * (rows - 1 - row if order == "bottom" else row)
            return view_color(v, x % tw, grid_y % th)
        name = f"quilt_{order}_{spare}.bmp"
        write_bmp(os.path.join(work, name), cols * tw + spare, rows * th + spare, quilt_color)
        options = ["--views", "6", "--pitch", "13.1", "--width", "57", "--height", "30", "--quiet"]
        order_option = ["--quilt-order", order] if order == "top" else []
        code_a, err_a, _ = run(emulator, exe, ["views.bmp", "from_strip.bmp", "--pictures", "6"] + options, work)
        code_b, err_b, _ = run(emulator, exe, [name, "from_quilt.bmp", "--quilt", f"{cols}x{rows}"] + order_option +
                               options, work)
        with open(os.path.join(work, "from_strip.bmp"), "rb") as a, open(os.path.join(work, "from_quilt.bmp"), "rb") as b:
            same = a.read() == b.read()
        if code_a or code_b or err_a or err_b or not same:
            fail(f"quilt {order} {spare}: exits {code_a} {code_b}, {err_a} {err_b}, equal {same}")
    code, err, _ = run(emulator, exe, ["views.bmp", "small.png", "--quilt", "200x1"], work)
    if code != 2 or err != ["zulcompose: views.bmp is 180 x 20 pixels: too small for 200 x 1 tiles"]:
        fail(f"a quilt too small: exit {code}, stderr {err}")


def check_calibration(emulator, exe, work):
    """Each view of the calibration pattern, shown alone (a print-mode lens
    wider than the output, phased onto the view): a black border, a colour
    of its own (view 0 red-ish), its number large in the middle; and the
    pattern composed under a slanted lens holds every view's colour."""
    views, width, height = 4, 300, 160
    colours, numbers = [], []
    for v in range(views):
        name = f"view{v}.png"
        pos = v * width + 1 if v else 0
        code, err, _ = run(emulator, exe, ["--calibrate", name, "--print", "--views", str(views), "--pitch",
                                           str(views * width), "--pos", str(pos), "--width", str(width), "--height",
                                           str(height), "--quiet"], work)
        got = decode(os.path.join(work, name)) if code == 0 else None
        if code != 0 or err or not got or got[:2] != (width, height):
            fail(f"calibration view {v}: exit {code}, stderr {err}")
            return
        pixels = got[2]
        at = lambda x, y: pixels[y * width + x]
        border = 0
        while border < height // 2 and at(width // 2, border) == (0, 0, 0):
            border += 1
        ring = [at(x, y) for y in range(height) for x in range(width)
                if min(x, y, width - 1 - x, height - 1 - y) < border]
        if border < 1 or any(p != (0, 0, 0) for p in ring):
            fail(f"calibration view {v}: border of {border} rows, not black all round")
            return
        inside = [(x, y) for y in range(border, height - border) for x in range(border, width - border)]
        colour = max(set(at(x, y) for x, y in inside), key=lambda c: sum(1 for x, y in inside if at(x, y) == c))
        digit = [(x, y) for x, y in inside if at(x, y) != colour]
        if not digit:
            fail(f"calibration view {v}: no number")
            return
        top, bottom = min(y for _, y in digit), max(y for _, y in digit)
        left, right = min(x for x, _ in digit), max(x for x, _ in digit)
        if bottom - top + 1 < height // 4 or abs((left + right) / 2 - width / 2) > width / 10:
            fail(f"calibration view {v}: number {right - left + 1} x {bottom - top + 1} at {left},{top}")
        colours.append(colour)
        numbers.append(frozenset((x - left, y - top) for x, y in digit))
    r, g, b = colours[0]
    if not (r >= 200 and g <= 80 and b <= 80):
        fail(f"calibration view 0 is {colours[0]}, not red")
    if len(set(colours)) != views or len(set(numbers)) != views:
        fail(f"calibration views: colours {colours}, {len(set(numbers))} different numbers")
    code, err, _ = run(emulator, exe, ["--calibrate", "pattern.bmp", "--views", str(views), "--pitch", "40", "--slant",
                                       "-1/3", "--subpixels", "bgr", "--width", "400", "--height", "200", "--quiet"],
                       work)
    got = decode(os.path.join(work, "pattern.bmp")) if code == 0 else None
    if code != 0 or err or not got or got[:2] != (400, 200):
        fail(f"calibration pattern: exit {code}, stderr {err}")
    elif any(c not in set(got[2]) for c in colours):
        fail("calibration pattern: a view's colour is missing")
    code, err, _ = run(emulator, exe, ["--calibrate", "x.png", "--pictures", "3"], work)
    if code != 1 or err != ["zulcompose: --calibrate makes its own pictures: no --pictures or --quilt"]:
        fail(f"--calibrate with --pictures: exit {code}, stderr {err}")


def decode_gray(path):
    """(width, height, bytes of one grey sample per pixel) by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "gray:-"], capture_output=True).stdout
    return int(size[0]), int(size[1]), raw


def runs(row, value=0):
    """(start, length) of the runs of `value` in a sequence of samples."""
    found, start = [], None
    for x, v in enumerate(list(row) + [None]):
        if v == value and start is None:
            start = x
        elif v != value and start is not None:
            found.append((start, x - start))
            start = None
    return found


def check_print_pitch_test(emulator, exe, work):
    """At 300 and 1200 dpi: labels whose digits are --label-mm tall,
    bands at least twice that, a header, and rulers whose millimetre and
    sixteenth-inch ticks start where the resolution puts them."""
    for dpi, label_mm in ((300, 3.0), (1200, 3.0), (300, 5.5)):
        name = f"pitch_{dpi}_{label_mm}.png"
        args = ["--pitch-test", name, "--from", "17.33", "--to", "17.35", "--step", "0.01", "--dpi", str(dpi),
                "--quiet"] + (["--label-mm", str(label_mm)] if label_mm != 3.0 else [])
        code, err, _ = run(emulator, exe, args, work)
        if code != 0 or err:
            fail(f"pitch test at {dpi} dpi: exit {code}, stderr {err}")
            continue
        w, h, gray = decode_gray(os.path.join(work, name))
        row = lambda y: gray[y * w:(y + 1) * w]
        label = math.floor(label_mm * dpi / 25.4 + 0.5)
        margin = max(1, label // 6)
        # Bands: rows whose right margin is not all white (the head keeps it white).
        band_rows = [y for y in range(h) if min(row(y)[w - margin:]) < 255]
        if not band_rows or band_rows[-1] != h - 1 or len(band_rows) != h - band_rows[0]:
            fail(f"{name}: the bands are not the rows below the head")
            continue
        head = band_rows[0]
        if (h - head) // 3 < 2 * label:
            fail(f"{name}: bands of {(h - head) // 3} rows for labels of {label}")
        # Label boxes: rows of the bands white left of the text.
        boxes = runs([min(row(y)[margin:2 * margin]) for y in range(head, h)], 255)
        boxes = [(head + start, length) for start, length in boxes if length > label]
        if len(boxes) != 3:
            fail(f"{name}: {len(boxes)} label boxes, not 3")
        advance = (8 * label + 4) // 9
        for top, length in boxes:
            # The first character's ink rows: the digit 1 of 17.3x.
            ink = [y for y in range(top, top + length) if min(row(y)[2 * margin:2 * margin + advance]) == 0]
            if not ink or ink[-1] - ink[0] + 1 != label:
                fail(f"{name}: label digits {ink[-1] - ink[0] + 1 if ink else 0} rows tall, want {label}")
        # The head: header text, then two rulers with a baseline each.
        tick = max(1, math.floor(dpi / 254 + 0.5))
        long_runs = [y for y in range(head) if any(n >= round(3.9 * dpi) for _, n in runs(row(y)))]
        baselines = [group for group in runs([1 if y in long_runs else 0 for y in range(head)], 1)]
        if len(baselines) != 2 or any(n != tick for _, n in baselines):
            fail(f"{name}: baselines {baselines}, want two of {tick} rows")
            continue
        if not any(min(row(y)) == 0 for y in range(baselines[0][0] - margin)):
            fail(f"{name}: no header above the rulers")
        for (start, _), count, step in zip(baselines, (100, 64), (dpi / 25.4, dpi / 16)):
            below = runs(row(start + tick))
            x0 = runs(row(start))[0][0]
            # Each tick starts at its distance from tick 0, halves rounded up.
            want = [(x0 + math.floor(i * step + 0.5), tick) for i in range(count + 1)]
            if below[:count + 1] != want:
                wrong = [(a, b) for a, b in zip(below, want) if a != b][:3]
                fail(f"{name}: ticks of the ruler at row {start}: {len(below)} runs, first wrong {wrong}")
            # Centimetre and inch ticks reach a label's height, the others less.
            longest = runs(row(start + tick + label - 1))
            if [x for x, _ in longest[:len(want[::count // (10 if count == 100 else 4)])]] != \
                    [x for x, _ in want[::count // (10 if count == 100 else 4)]]:
                fail(f"{name}: the longest ticks of the ruler at row {start} are {longest[:12]}")


def main():
    emulator, exe, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sw, sh = 121, 30
    write_bmp(os.path.join(work, "pair.bmp"), sw, sh, lambda x, y: pair_color(x, y, sw))
    src = [pair_color(x, y, sw) for y in range(sh) for x in range(sw)]
    check_slants(emulator, exe, work, src, sw, sh)
    check_profiles(emulator, exe, work)
    check_quilts(emulator, exe, work)
    check_calibration(emulator, exe, work)
    check_print_pitch_test(emulator, exe, work)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
