#!/usr/bin/env python3
"""Runs zulcompose.exe through the emulator on prints of several bands
(each band's source rows read, composed, stored and written while the band
before is still being written) and checks that every format, in both modes,
with and without --aa, gives the same bytes on one thread as on several,
from a source read band by band and from one the codec decodes whole.

Usage: zulcompose_bands_check.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise."""
import os
import shutil
import subprocess
import sys

try:
    from PIL import Image
except ImportError:   # another Python first on the PATH: Debian's has PIL
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

FAILURES = []
# 2 bands of composition (about 16 MB of words each: 2048 rows), many
# bands of the writers, the source's rows fed in two bands.
WIDTH, HEIGHT = 2048, 2100
PAIR = (2 * 1201, 757)
FORMATS = [("bmp", []), ("tif", []), ("tif", ["--compress"]), ("png", []), ("jpg", ["--subsampling", "420"])]
MODES = [[], ["--print", "--pitch", "7.3"]]
THREADS = ["1", "8"]


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


def write_pair(work):
    """A pair whose rows and halves all differ, as BMP (read band by band)
    and as JPEG (decoded whole by the codec)."""
    w, h = PAIR
    base = bytes((i * 131 + (i >> 8) * 7 + (i >> 11) * 29) & 255 for i in range(3 * w + 1024))
    rows = b"".join(base[(y * 37) % 1024:(y * 37) % 1024 + 3 * w] for y in range(h))
    image = Image.frombytes("RGB", (w, h), rows)
    image.save(os.path.join(work, "pair.bmp"))
    image.save(os.path.join(work, "pair.jpg"), quality=90)


def output_of(emulator, exe, work, args, name):
    """The bytes of OUT after the run, None (after a failure) when it fails."""
    result = subprocess.run([emulator, exe] + args + [name, "--quiet"], cwd=work, capture_output=True, text=True,
                            timeout=240)
    path = os.path.join(work, name)
    if result.returncode != 0 or result.stderr.strip() or not os.path.exists(path):
        fail(f"{args} {name}: exit {result.returncode}, stderr {result.stderr.strip()!r}")
        return None
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def check_threads(emulator, exe, work, source, extension, options, threads_table=THREADS):
    args = [source, "--width", str(WIDTH), "--height", str(HEIGHT)] + options
    first = None
    for threads in threads_table:
        data = output_of(emulator, exe, work, args + ["--threads", threads], "out." + extension)
        if data is None:
            return
        if first is None:
            first = data
        elif data != first:
            fail(f"{source} -> .{extension} {options}: {threads} threads give other bytes than 1")


def main():
    emulator, exe, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    write_pair(work)
    for extension, extra in FORMATS:
        for mode in MODES:
            for aa in ([], ["--aa"]):
                check_threads(emulator, exe, work, "pair.bmp", extension, mode + aa + extra)
    for mode in MODES:
        check_threads(emulator, exe, work, "pair.jpg", "bmp", mode)
    # Threads that do not divide the rows evenly.
    check_threads(emulator, exe, work, "pair.bmp", "tif", [], ["1", "3", "5"])
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
