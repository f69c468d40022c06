#!/usr/bin/env python3
"""Runs zulcompose.exe through the emulator onto a real small disk (a 1 MiB
tmpfs mounted for the test, so it needs root) and checks every output
format on a disk full from the start and on one that fills up during the
write: exit 3, one message naming OUT, the old OUT byte for byte and no
temporary file left.  With room, the same run writes a file an independent
decoder (ImageMagick) reads at its size.  A print of 100 MB onto a disk of
80 MiB fails the same way after the file's first flushes (which run beside
the writes) are under way.

Usage: zulcompose_fulldisk.py EMULATOR ZULCOMPOSE_EXE WORK_FOLDER
Exits 0 when every check holds, 1 otherwise, 77 (skipped) when not root."""
import errno
import os
import struct
import subprocess
import sys

FAILURES = []
FORMATS = ["bmp", "tif", "png", "jpg", "gif"]
OLD_OUT = bytes(range(256)) * 7   # what OUT holds before each run
WIDTH, HEIGHT = 480, 360          # 518 KB as BMP or TIFF; noise keeps PNG, JPEG and GIF large
LARGE_WIDTH, LARGE_HEIGHT = 6000, 5600   # 100.8 MB as BMP or TIFF, past the first flush at 64 MiB


def fail(text):
    FAILURES.append(text)
    print("FAIL: " + text)


def write_noise_pair(path, width, height):
    """A pair of noise (xorshift), which no format compresses much."""
    stride = (width * 3 + 3) & ~3
    state = 2463534242
    data = bytearray()
    for _ in range(height):
        row = bytearray()
        for _ in range(width * 3):
            state ^= (state << 13) & 0xFFFFFFFF
            state ^= state >> 17
            state ^= (state << 5) & 0xFFFFFFFF
            row.append(state & 255)
        data += row + b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def fill(path, leave):
    """Fills the disk holding path with one file, then gives back leave bytes."""
    block = b"\xa5" * 4096
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    try:
        while os.write(fd, block) > 0:
            pass
    except OSError as error:
        if error.errno != errno.ENOSPC:
            raise
    finally:
        os.close(fd)
    size = os.path.getsize(path)
    os.truncate(path, max(0, size - leave))


def run(emulator, exe, args, cwd):
    result = subprocess.run([emulator, exe] + args, cwd=cwd, capture_output=True, text=True, timeout=240)
    return result.returncode, [line for line in result.stderr.splitlines() if line.strip()]


def decoded_size(path):
    try:
        out = subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"], capture_output=True, check=True,
                             text=True).stdout.split()
        subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], capture_output=True, check=True)
        return int(out[0]), int(out[1])
    except (OSError, subprocess.CalledProcessError, IndexError, ValueError):
        return None


def check_refused(case, emulator, exe, args, work, disk, out_name, others=frozenset()):
    """The run into disk\\out_name fails for want of room: exit 3 and one line
    that says so, the old OUT as it was and nothing left behind but others."""
    code, err = run(emulator, exe, args, work)
    if code != 3:
        fail(f"{case}: exit {code}, want 3 ({err})")
    if len(err) != 1 or not err[0].startswith("zulcompose: cannot write disk\\" + out_name):
        fail(f"{case}: stderr {err}")
    with open(os.path.join(disk, out_name), "rb") as f:
        if f.read() != OLD_OUT:
            fail(f"{case}: the old OUT changed")
    left = sorted(set(os.listdir(disk)) - {out_name, "lost+found"} - set(others))
    if left:
        fail(f"{case}: left behind {left}")


def check_format(emulator, exe, work, disk, ext):
    out_name = "out." + ext
    out_path = os.path.join(disk, out_name)
    filler = os.path.join(disk, "filler")
    args = ["pair.bmp", "disk\\" + out_name, "--width", str(WIDTH), "--height", str(HEIGHT)]
    # Full from the start, then with 16 KiB left: the header fits, the rows do not.
    for leave in (0, 16384):
        case = f"{ext} with {leave} bytes free"
        with open(out_path, "wb") as f:
            f.write(OLD_OUT)
        fill(filler, leave)
        check_refused(case, emulator, exe, args, work, disk, out_name, {"filler"})
        os.remove(filler)
    # With room the same run works, and replaces the old OUT.
    code, err = run(emulator, exe, args, work)
    if code != 0 or err:
        fail(f"{ext} with room: exit {code}, stderr {err}")
    elif decoded_size(out_path) != (WIDTH, HEIGHT):
        fail(f"{ext} with room: the decoder reads {decoded_size(out_path)}")
    left = sorted(set(os.listdir(disk)) - {out_name, "lost+found"})
    if left:
        fail(f"{ext} with room: left behind {left}")
    os.remove(out_path)


def check_large_print(emulator, exe, work, disk, ext):
    """A print larger than the disk: it fills up well into the rows."""
    out_name = "large." + ext
    out_path = os.path.join(disk, out_name)
    with open(out_path, "wb") as f:
        f.write(OLD_OUT)
    args = ["pair.bmp", "disk\\" + out_name, "--width", str(LARGE_WIDTH), "--height", str(LARGE_HEIGHT), "--print",
            "--threads", "4"]
    check_refused(f"a {LARGE_WIDTH} x {LARGE_HEIGHT} .{ext} onto 80 MiB", emulator, exe, args, work, disk, out_name)
    os.remove(out_path)


def main():
    emulator, exe, work = sys.argv[1:4]
    if os.geteuid() != 0:
        print("SKIPPED: mounting the small disk needs root")
        return 77
    os.makedirs(work, exist_ok=True)
    write_noise_pair(os.path.join(work, "pair.bmp"), 2 * WIDTH, HEIGHT)
    disk = os.path.join(work, "disk")
    os.makedirs(disk, exist_ok=True)
    if os.path.ismount(disk):
        subprocess.run(["umount", disk], check=False)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], check=True)
    try:
        for ext in FORMATS:
            check_format(emulator, exe, work, disk, ext)
    finally:
        subprocess.run(["umount", disk], check=False)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=80m", "tmpfs", disk], check=True)
    try:
        for ext in ["bmp", "tif"]:
            check_large_print(emulator, exe, work, disk, ext)
    finally:
        subprocess.run(["umount", disk], check=False)
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed")
        return 1
    print("all checks hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
