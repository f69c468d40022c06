#!/usr/bin/env python3
"""Runs the FilesSmallDisk GUI tests on a real small disk: mounts a 1 MB
tmpfs, runs the tests with ZUL_SMALL_DISK naming it, reads the files that
the successful saves wrote back with an independent decoder (ImageMagick),
and unmounts the disk, whatever happened.

usage: files_smalldisk_check.py EMULATOR GUI_TESTS WORK_FOLDER
Exits 0 when everything held, 1 otherwise, 77 (skipped) when not root."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import files_decode_check  # noqa: E402

SKIPPED = 77


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def read_back(report):
    with open(os.path.join(report, "manifest.txt")) as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    results = [files_decode_check.check(report, line) for line in lines]
    print(f"{sum(results)} files read back as expected, {len(results) - sum(results)} not")
    return bool(results) and all(results)


def main():
    emulator, tests, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    if os.geteuid() != 0:
        print("SKIPPED: mounting the small disk (tmpfs) needs root; the full-disk saves were not tested")
        return SKIPPED
    disk = os.path.join(work, "small_disk")
    report = os.path.join(work, "small_disk_report")
    os.makedirs(disk, exist_ok=True)
    os.makedirs(report, exist_ok=True)
    for name in os.listdir(report):
        os.remove(os.path.join(report, name))
    if os.path.ismount(disk):
        subprocess.run(["umount", disk], check=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], check=True)
    try:
        env = dict(os.environ, ZUL_SMALL_DISK=disk, ZUL_SMALL_DISK_REPORT=windows_path(report))
        run = subprocess.run([emulator, tests, "--gtest_filter=FilesSmallDisk.*"], env=env, cwd=work,
                             capture_output=True, text=True, timeout=280)
        print(run.stdout)
        print(run.stderr, file=sys.stderr)
        if run.returncode != 0 or "[  SKIPPED ]" in run.stdout or "[  PASSED  ] 3 tests" not in run.stdout:
            print("the small-disk tests failed or did not run")
            return 1
        return 0 if read_back(report) else 1
    finally:
        subprocess.run(["umount", disk])


if __name__ == "__main__":
    sys.exit(main())
