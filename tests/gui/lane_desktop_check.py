#!/usr/bin/env python3
"""No Wine process of a test lane writes into a test's output: Wine's
desktop process, which a program starts when the lane's desktop has been
closed, inherits that program's error output, so its messages (and a crash
of its own) would land in the test's.  scripts/test keeps every lane's
desktop in use with a holder started with its output going nowhere, so the
desktop process is never started again by a test's program.

Takes a lane as scripts/wine-run does and keeps it: waits until the lane's
desktop process has gone (at most a few seconds; with the desktop kept in
use it never goes), starts a program that uses the desktop with its error
output into a pipe, and fails when the lane's desktop process then writes
into that pipe.

usage: lane_desktop_check.py GUI_TESTS.exe  (77, skipped, outside scripts/test)"""
import fcntl
import glob
import os
import subprocess
import sys
import time

SKIPPED = 77


def take_lane(lanes):
    while True:
        for env in sorted(glob.glob(os.path.join(lanes, "lane*.env"))):
            lock = open(env + ".lock", "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                lock.close()
                continue
            values = dict(line.strip().split("=", 1) for line in open(env) if "=" in line)
            return lock, values
        time.sleep(0.2)


def processes_of(prefix, name):
    found = []
    for environ in glob.glob("/proc/[0-9]*/environ"):
        pid = environ.split("/")[2]
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open(environ, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if name in command.lower() and ("WINEPREFIX=" + prefix).encode() in env:
            found.append(pid)
    return found


def writes_into(pid, inode):
    try:
        return os.readlink(f"/proc/{pid}/fd/2") == f"pipe:[{inode}]"
    except OSError:
        return False


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def main():
    tests = sys.argv[1]
    lanes = os.environ.get("ZUL_LANES_DIR")
    if not lanes:
        print("SKIPPED: no test lanes (run through scripts/test)")
        return SKIPPED
    lock, lane = take_lane(lanes)
    prefix = lane["WINEPREFIX"]
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", **lane)
    wait_for(lambda: not processes_of(prefix, "explorer.exe"), 5)
    read, write = os.pipe()
    child = subprocess.Popen(["wine", tests, "--zul-child=desktop_holder"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=write)
    os.close(write)
    inode = os.fstat(read).st_ino
    desktop = wait_for(lambda: processes_of(prefix, "explorer.exe"), 30)
    writers = [pid for pid in processes_of(prefix, "explorer.exe") if writes_into(pid, inode)]
    child.terminate()
    child.wait()
    os.close(read)
    lock.close()
    if not desktop or writers:
        print(f"desktop process running: {bool(desktop)}; writing into the program's error output: {writers}")
        return 1
    print("the lane's desktop process writes nowhere near the program's output")
    return 0


if __name__ == "__main__":
    sys.exit(main())
